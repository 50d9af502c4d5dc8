#pragma once

#include <filesystem>
#include <optional>

namespace quendrix::runtime {

// `<folder of the executable>/../share/quendrix` when that is a directory, else nothing.
std::optional<std::filesystem::path> resourceFolder();
std::optional<std::filesystem::path> resourceFolderFor(const std::filesystem::path& executable);

// The user's home folder from the password database, not from HOME.
std::filesystem::path homeFolder();

}  // namespace quendrix::runtime
