#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quendrix::app {

inline constexpr std::size_t notificationTitleLimit = 120;  // characters
inline constexpr std::size_t notificationBodyLimit = 600;

// The text cut to at most `limit` characters, never inside one, with an ellipsis where it was
// cut; bytes that are not UTF-8 become U+FFFD.
std::string cutForNotification(std::string_view text, std::size_t limit);

// Outside text as a notification shows it, plain: control characters and the characters that
// embed, override or isolate a direction taken out (they could make the text read as something
// else), tabs and line breaks as spaces (a body keeps its line feeds), then cut as above.
std::string plainNotificationText(std::string_view text, std::size_t limit, bool keepLineFeeds);

// A plain body as the desktop's notification server reads it: escaped where the server reads
// markup in bodies (it renders links and images), and where it has not said yet.
std::string notificationBody(std::string_view plain, std::optional<bool> serverReadsMarkup);

}  // namespace quendrix::app
