#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quendrix::app {

inline constexpr std::size_t notificationTitleLimit = 120;  // characters
inline constexpr std::size_t notificationBodyLimit = 600;

// The text cut to at most `limit` characters, never inside one, with an ellipsis where it was
// cut; bytes that are not UTF-8 become U+FFFD.
std::string cutForNotification(std::string_view text, std::size_t limit);

}  // namespace quendrix::app
