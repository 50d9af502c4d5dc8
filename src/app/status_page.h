#pragma once

#include <string>
#include <string_view>

namespace quendrix::app {

// The messages the window shows while the engine's interface is not there.
inline constexpr std::string_view startingMessage = "Starting Quendrix\xE2\x80\xA6";
inline constexpr std::string_view launchFailedPrefix = "Couldn't start Quendrix: ";
inline constexpr std::string_view stoppedMessage =
    "Quendrix stopped unexpectedly. Quit and open it again.";
inline constexpr std::string_view pageStoppedMessage =
    "The page stopped unexpectedly. Reload to try again.";
inline constexpr std::string_view pageUnreachableMessage =
    "Quendrix can't reach its engine's page.";

// The launch failure message: the prefix followed directly by the launcher's description.
std::string launchFailedMessage(std::string_view description);

// The status page for a message: a fixed head, the message with every "<" written as "&lt;"
// (nothing else is escaped), and a fixed tail. Load it with no base URI.
std::string statusPage(std::string_view message);
// The same page with a Reload button after the message: a link to the reload address, which
// the navigation policy answers by loading the page again.
std::string statusPageWithReload(std::string_view message);

}  // namespace quendrix::app
