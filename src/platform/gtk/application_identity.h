#pragma once

namespace quendrix::platform::gtk {

// The application's identity on the desktop: its id names it on the session bus, in its
// desktop entry and icon; its name is what the user sees.
inline constexpr const char* applicationId = "app.quendrix.Quendrix";
inline constexpr const char* applicationName = "Quendrix";

}  // namespace quendrix::platform::gtk
