#pragma once

#include <glib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/glib/glib_ptr.h"
#include "platform/shell_log.h"

namespace quendrix::platform::gio {

// One group of a key file as it was read; each value is read as the type asked for.
class KeyFileGroup {
 public:
  KeyFileGroup(glib::GUniquePtr<GKeyFile> file, std::string name)
      : file_(std::move(file)), name_(std::move(name)) {}

  // Nothing when the key is missing or its value is not of the type.
  std::optional<std::int64_t> integer(const char* key) const;
  std::optional<bool> boolean(const char* key) const;

 private:
  glib::GUniquePtr<GKeyFile> file_;
  std::string name_;
};

// A value to write under a key.
struct KeyFileEntry {
  const char* key;
  std::variant<std::int64_t, bool> value;
};

// Whether a write keeps the file's other groups and its comments.
enum class OtherGroups { kept, dropped };

// Groups of values in a key file of the user's state folder. The file is read only when it is a
// small regular file (runtime::readStateFile), so that nothing at its place can hold the main
// loop; anything else counts as missing and is logged the first time. It is written whole,
// atomically: a new file is renamed over whatever the place holds. A name that cannot be a
// group of a key file is neither read nor written.
class KeyFileStore {
 public:
  // A file that cannot be read is told to `log`, once (none: not told).
  KeyFileStore(std::filesystem::path file, std::shared_ptr<ShellLog> log)
      : file_(std::move(file)), log_(std::move(log)) {}

  // Nothing when the file is missing, refused or no key file, or has no such group.
  std::optional<KeyFileGroup> readGroup(const std::string& name);
  // Replaces the group with the entries, in their order. Whether it was written.
  bool writeGroup(const std::string& name, const std::vector<KeyFileEntry>& entries,
                  OtherGroups others);

 private:
  glib::GUniquePtr<GKeyFile> load(GKeyFileFlags flags);

  std::filesystem::path file_;
  std::shared_ptr<ShellLog> log_;
  bool refusalLogged_ = false;
};

}  // namespace quendrix::platform::gio
