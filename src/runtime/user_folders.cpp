/*
 * Works out the user's base folders from environment variables, with defaults under the home
 * folder. The lookup is a parameter, so the same rules work on any set of variables.
 */
#include "runtime/user_folders.h"

#include <cstdlib>

#include "runtime/resource_folder.h"

namespace quendrix::runtime {

UserFolders userFolders(const Variable& variable, const std::filesystem::path& home) {
  const auto folder = [&variable](const char* name, const std::filesystem::path& otherwise) {
    const char* value = variable(name);
    return value && *value ? std::filesystem::path(value) : otherwise;
  };
  UserFolders folders;
  folders.data = folder("XDG_DATA_HOME", home / ".local" / "share");
  folders.cache = folder("XDG_CACHE_HOME", home / ".cache");
  folders.state = folder("XDG_STATE_HOME", home / ".local" / "state");
  // Needs folders.cache set first: with XDG_CACHE_HOME=/c and no XDG_RUNTIME_DIR, this becomes /c.
  folders.runtime = folder("XDG_RUNTIME_DIR", folders.cache);
  return folders;
}

UserFolders userFolders() {
  return userFolders([](const char* name) { return std::getenv(name); }, homeFolder());
}

}  // namespace quendrix::runtime
