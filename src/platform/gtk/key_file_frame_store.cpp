/*
 * Keeps each window frame as one group of a key file, the group being named by the caller's name
 * for the frame. Loading reads each field on its own, so one missing or malformed value leaves the
 * others usable. Saving reads the file again, replaces the one group and writes the whole back
 * through the same file_. Both refuse a name that could not stand as a group header.
 */
#include "platform/gtk/key_file_frame_store.h"

#include <glib.h>

#include "platform/glib/glib_ptr.h"

namespace quendrix::platform::gtk {

namespace {

// The name is written as a "[name]" line, so a bracket or a line break would corrupt it.
// Validating with an explicit length also rejects an embedded NUL, at which c_str() would cut the
// name short.
bool usableGroupName(const std::string& name) {
  if (name.empty() || !g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) {
    return false;
  }
  for (const char c : name) {
    // Without the cast, a signed char would make the bytes of "é" (0xC3 0xA9) negative, hence
    // below 0x20, and refuse the name.
    if (c == '[' || c == ']' || static_cast<unsigned char>(c) < 0x20) {
      return false;
    }
  }
  return true;
}

std::optional<std::int64_t> readInteger(GKeyFile* file, const char* group, const char* key) {
  glib::GErrorSlot error;
  // A failed read returns 0 as well, so only the error tells it from a stored 0.
  const gint64 value = g_key_file_get_int64(file, group, key, error.out());
  if (error.get()) {
    return std::nullopt;
  }
  return value;
}

std::optional<bool> readBoolean(GKeyFile* file, const char* group, const char* key) {
  glib::GErrorSlot error;
  const gboolean value = g_key_file_get_boolean(file, group, key, error.out());
  if (error.get()) {
    return std::nullopt;
  }
  return value != FALSE;
}

void writeInteger(GKeyFile* file, const char* group, const char* key,
                  const std::optional<std::int64_t>& value) {
  if (value) {
    g_key_file_set_int64(file, group, key, *value);
  }
}

}  // namespace

KeyFileFrameStore::KeyFileFrameStore(std::filesystem::path file, std::shared_ptr<ShellLog> log)
    : file_(std::move(file), std::move(log)) {}

std::filesystem::path KeyFileFrameStore::defaultFile() {
  return std::filesystem::path(g_get_user_state_dir()) / "quendrix" / "window-frames.ini";
}

std::optional<StoredFrame> KeyFileFrameStore::load(const std::string& name) {
  if (!usableGroupName(name)) {
    return std::nullopt;
  }
  const glib::GUniquePtr<GKeyFile> file = file_.load(G_KEY_FILE_NONE);
  if (!file) {
    return std::nullopt;
  }
  const char* group = name.c_str();
  // Tells a name never saved from a saved group whose fields are all unreadable, which still gives
  // a frame.
  if (!g_key_file_has_group(file.get(), group)) {
    return std::nullopt;
  }
  StoredFrame frame;
  frame.width = readInteger(file.get(), group, "width");
  frame.height = readInteger(file.get(), group, "height");
  frame.x = readInteger(file.get(), group, "x");
  frame.y = readInteger(file.get(), group, "y");
  frame.maximized = readBoolean(file.get(), group, "maximized");
  return frame;
}

bool KeyFileFrameStore::save(const std::string& name, const StoredFrame& frame) {
  if (!usableGroupName(name)) {
    return false;
  }
  glib::GUniquePtr<GKeyFile> file = file_.load(G_KEY_FILE_KEEP_COMMENTS);
  if (!file) {
    file.reset(g_key_file_new());
  }
  const char* group = name.c_str();
  // Setting keys alone would leave old ones behind: a frame without x and y would load with the
  // previous position. The group may not exist yet, so the failure is ignored.
  g_key_file_remove_group(file.get(), group, nullptr);
  writeInteger(file.get(), group, "width", frame.width);
  writeInteger(file.get(), group, "height", frame.height);
  writeInteger(file.get(), group, "x", frame.x);
  writeInteger(file.get(), group, "y", frame.y);
  if (frame.maximized) {
    g_key_file_set_boolean(file.get(), group, "maximized", *frame.maximized);
  }
  return file_.save(file.get());
}

}  // namespace quendrix::platform::gtk
