#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quendrix::runtime {

// Writes `text` whole as the file `relative` below the folder `base` (the session's own, taken
// as it is), so that a reader sees the old text or the new one. Every folder between them is
// the shell's: made with mode 0700 where missing, never reached through a link, owned by this
// user and closed to others (a wider mode of its own is narrowed). The file is written beside
// its place with mode 0600 and renamed there, relative to its folder's descriptor, so no link
// anywhere below `base` leads the write elsewhere. Nothing when it is written, else why not.
std::optional<std::string> replaceOwnFile(const std::filesystem::path& base,
                                          const std::filesystem::path& relative,
                                          std::string_view text);

}  // namespace quendrix::runtime
