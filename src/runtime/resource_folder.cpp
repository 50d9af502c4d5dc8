#include "runtime/resource_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace quendrix::runtime {

std::optional<std::filesystem::path> resourceFolderFor(const std::filesystem::path& executable) {
  auto folder = (executable.parent_path() / ".." / "share" / "quendrix").lexically_normal();
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    return std::nullopt;
  }
  return folder;
}

std::optional<std::filesystem::path> resourceFolder() {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return std::nullopt;
  }
  return resourceFolderFor(executable);
}

std::filesystem::path homeFolder() {
  // The session's HOME when it names a folder absolutely, as the toolkits read it, so that the
  // shell, its engine and its dialogs agree on one home.
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    return home;
  }
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir) {
    return "/";
  }
  return found->pw_dir;
}

}  // namespace quendrix::runtime
