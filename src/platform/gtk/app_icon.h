#pragma once

#include <filesystem>
#include <optional>

namespace quendrix::platform::gtk {

// Adds the icons laid out beside the resources to the icon theme's search path, for a start
// from the build tree or a prefix that the theme does not search. Once the display is open.
void addBundledIcons(const std::optional<std::filesystem::path>& resources);

// Whether the icon theme has the application's icon.
bool appIconInstalled();

}  // namespace quendrix::platform::gtk
