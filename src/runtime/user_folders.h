#pragma once

#include <filesystem>
#include <functional>

namespace quendrix::runtime {

// The user's base folders, as the desktop's base directory rules name them.
struct UserFolders {
  std::filesystem::path data;
  std::filesystem::path cache;
  std::filesystem::path state;
  std::filesystem::path runtime;
  bool operator==(const UserFolders&) const = default;
};

// The value of an environment variable; null when it is not set.
using Variable = std::function<const char*(const char* name)>;

// XDG_DATA_HOME, XDG_CACHE_HOME and XDG_STATE_HOME when set and not empty, as the toolkit takes
// them; otherwise ~/.local/share, ~/.cache and ~/.local/state in `home`. XDG_RUNTIME_DIR when
// set and not empty, the cache folder otherwise.
UserFolders userFolders(const Variable& variable, const std::filesystem::path& home);
// From the process's environment and homeFolder().
UserFolders userFolders();

}  // namespace quendrix::runtime
