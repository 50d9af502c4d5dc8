#pragma once

#include <string_view>

namespace quendrix::e2e {

// Whether the shell's toolkit places its window: GTK 3 centres it and takes a saved position;
// GTK 4 neither tells nor takes a position, and the window manager places the window.
inline constexpr bool shellPlacesWindows = std::string_view(QUENDRIX_E2E_TOOLKIT) != "gtk4";

}  // namespace quendrix::e2e
