#pragma once

#include <filesystem>
#include <optional>

namespace quendrix::runtime {

// `<folder of the executable>/../share/quendrix` when that is a directory, else nothing.
std::optional<std::filesystem::path> resourceFolder();
std::optional<std::filesystem::path> resourceFolderFor(const std::filesystem::path& executable);

// The user's home folder: HOME when it is set and absolute, the password database entry
// otherwise.
std::filesystem::path homeFolder();

}  // namespace quendrix::runtime
