/*
 * Stores a single integer in a key file and passes back whatever integer it finds there, without
 * checking its range.
 */
#include "platform/gtk/key_file_zoom_store.h"

#include <glib.h>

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
  const glib::GUniquePtr<GKeyFile> file = file_.load(G_KEY_FILE_NONE);
  if (!file) {
    return std::nullopt;
  }
  glib::GErrorSlot error;
  // The error decides, since a failed read also returns 0.
  const gint64 value = g_key_file_get_int64(file.get(), group, key, error.out());
  if (error.get()) {
    return std::nullopt;
  }
  return value;
}

bool KeyFileZoomStore::save(std::int64_t percent) {
  // Starts from an empty key file rather than the stored one, so anything else in the file is
  // dropped.
  glib::GUniquePtr<GKeyFile> file(g_key_file_new());
  g_key_file_set_int64(file.get(), group, key, percent);
  return file_.save(file.get());
}

}  // namespace quendrix::platform::gtk
