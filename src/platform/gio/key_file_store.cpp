/*
 * Reads and writes single groups of a key file, loading the file afresh when its content is needed
 * and keeping no parsed copy in the store. A group that was read owns the parsed file, so it stays
 * valid whatever is written later. A write builds the new content in memory first and then saves
 * it as a whole.
 */
#include "platform/gio/key_file_store.h"

#include <glib/gstdio.h>

#include "runtime/state_file.h"

namespace quendrix::platform::gio {

namespace {

bool usableGroupName(const std::string& name) {
  if (name.empty() || !g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) {
    return false;
  }
  for (const char c : name) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
    // be refused as control characters.
    if (c == '[' || c == ']' || static_cast<unsigned char>(c) < 0x20) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> KeyFileGroup::integer(const char* key) const {
  glib::GErrorSlot error;
  const gint64 value = g_key_file_get_int64(file_.get(), name_.c_str(), key, error.out());
  // The returned value cannot tell a stored 0 from a failure; only the error can.
  if (error.get()) {
    return std::nullopt;
  }
  return value;
}

std::optional<bool> KeyFileGroup::boolean(const char* key) const {
  glib::GErrorSlot error;
  const gboolean value = g_key_file_get_boolean(file_.get(), name_.c_str(), key, error.out());
  if (error.get()) {
    return std::nullopt;
  }
  return value != FALSE;
}

std::optional<KeyFileGroup> KeyFileStore::readGroup(const std::string& name) {
  if (!usableGroupName(name)) {
    return std::nullopt;
  }
  glib::GUniquePtr<GKeyFile> file = load(G_KEY_FILE_NONE);
  if (!file || !g_key_file_has_group(file.get(), name.c_str())) {
    return std::nullopt;
  }
  return KeyFileGroup(std::move(file), name);
}

bool KeyFileStore::writeGroup(const std::string& name, const std::vector<KeyFileEntry>& entries,
                              OtherGroups others) {
  if (!usableGroupName(name)) {
    return false;
  }
  glib::GUniquePtr<GKeyFile> file;
  if (others == OtherGroups::kept) {
    file = load(G_KEY_FILE_KEEP_COMMENTS);
  }
  // Reached when the other groups are dropped, and also when nothing could be loaded.
  if (!file) {
    file.reset(g_key_file_new());
  }
  const char* group = name.c_str();
  // Without this, keys absent from the entries would keep their old values. A group that does not
  // exist yet is no failure.
  g_key_file_remove_group(file.get(), group, nullptr);
  for (const KeyFileEntry& entry : entries) {
    if (const auto* integer = std::get_if<std::int64_t>(&entry.value)) {
      g_key_file_set_int64(file.get(), group, entry.key, *integer);
    } else {
      g_key_file_set_boolean(file.get(), group, entry.key, std::get<bool>(entry.value));
    }
  }
  // An existing folder counts as success; folders created here are open to their owner only.
  if (g_mkdir_with_parents(file_.parent_path().c_str(), 0700) != 0) {
    return false;
  }
  // g_file_set_contents writes a new file beside it and renames it over the old one: never
  // opened, a FIFO or device at the place cannot hold the write.
  return g_key_file_save_to_file(file.get(), file_.c_str(), nullptr);
}

glib::GUniquePtr<GKeyFile> KeyFileStore::load(GKeyFileFlags flags) {
  const runtime::StateFileRead read = runtime::readStateFile(file_);
  if (read.refusal && log_ && !refusalLogged_) {
    refusalLogged_ = true;
    log_->shellFailure("the state file " + file_.string() + " is left alone: " + *read.refusal);
  }
  if (!read.text) {
    return nullptr;
  }
  glib::GUniquePtr<GKeyFile> file(g_key_file_new());
  if (!g_key_file_load_from_data(file.get(), read.text->data(), read.text->size(), flags,
                                 nullptr)) {
    return nullptr;
  }
  return file;
}

}  // namespace quendrix::platform::gio
