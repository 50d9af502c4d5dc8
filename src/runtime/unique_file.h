#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace quendrix::runtime {

// Makes a new empty file in `folder` whose name is `prefix` and a random part: never a name
// that exists already, never through a link, with the permissions the umask leaves of 0666.
// Nothing when the folder cannot take one.
std::optional<std::filesystem::path> createUniqueFile(const std::filesystem::path& folder,
                                                      std::string_view prefix);

}  // namespace quendrix::runtime
