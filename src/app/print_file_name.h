#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/application.h"

namespace quendrix::app {

inline constexpr std::string_view printFileFallback = platform::applicationName;
inline constexpr std::size_t printFileNameLimit = 60;  // characters, before ".pdf"

// The file name Print to File proposes for a page of this title: one name in a folder, never
// hidden, never a path. A "/" becomes "-", control characters and runs of white space one space,
// leading dots and outer spaces go; a long title is cut, invalid UTF-8 is replaced; no title
// left gives "Quendrix". It ends in ".pdf".
std::string printFileName(std::optional<std::string_view> title);

}  // namespace quendrix::app
