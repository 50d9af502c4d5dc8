/*
 * Keeps one zoom percentage in a key file, read or written whole on each call.
 */
#include "platform/gtk/key_file_zoom_store.h"

#include <glib.h>
#include <glib/gstdio.h>

#include "platform/glib/glib_ptr.h"

namespace quendrix::platform::gtk {

namespace {

constexpr const char* group = "Page";
constexpr const char* key = "percent";

}  // namespace

std::filesystem::path KeyFileZoomStore::defaultFile() {
  return std::filesystem::path(g_get_user_state_dir()) / "quendrix" / "zoom.ini";
}

std::optional<std::int64_t> KeyFileZoomStore::load() {
  glib::GUniquePtr<GKeyFile> file(g_key_file_new());
  if (!g_key_file_load_from_file(file.get(), file_.c_str(), G_KEY_FILE_NONE, nullptr)) {
    return std::nullopt;
  }
  glib::GErrorSlot error;
  const gint64 value = g_key_file_get_int64(file.get(), group, key, error.out());
  // The error tells a missing or malformed value from a stored 0; the number itself is not checked
  // for range.
  if (error.get()) {
    return std::nullopt;
  }
  return value;
}

bool KeyFileZoomStore::save(std::int64_t percent) {
  // Starts from an empty key file, since the percentage is all it holds; other content of an
  // earlier file is not kept.
  glib::GUniquePtr<GKeyFile> file(g_key_file_new());
  g_key_file_set_int64(file.get(), group, key, percent);
  if (g_mkdir_with_parents(file_.parent_path().c_str(), 0700) != 0) {
    return false;
  }
  return g_key_file_save_to_file(file.get(), file_.c_str(), nullptr);
}

}  // namespace quendrix::platform::gtk
