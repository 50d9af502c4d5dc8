#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/descriptor.h"

namespace quendrix::runtime {

// Makes a new empty file in `folder` whose name is `prefix` and a random part: never a name
// that exists already, never through a link, with the permissions the umask leaves of 0666.
// Nothing when the folder cannot take one.
std::optional<std::filesystem::path> createUniqueFile(const std::filesystem::path& folder,
                                                      std::string_view prefix);

struct OpenedUniqueFile {
  Descriptor descriptor;  // open for writing
  std::string name;
};

// The same in the folder open as `folder`, left open for writing, with `mode` as the umask
// leaves it.
std::optional<OpenedUniqueFile> openUniqueFileAt(int folder, std::string_view prefix, int mode);

}  // namespace quendrix::runtime
