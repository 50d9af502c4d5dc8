#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/menu.h"

namespace quendrix::platform::gtk {

using MenuPerformer = std::function<void(MenuAction action)>;

// Renders the menu table into `bar` (emptied first): one submenu per menu, a section per run of
// items between separators, one application action per item ("app.<name>") with its
// accelerator, Ctrl standing for the primary modifier. `perform` answers every action.
void renderMenuBar(GtkApplication* application, GMenu* bar, std::span<const Menu> menus,
                   const MenuPerformer& perform);

// The names under "app." of the items whose key equivalents act before the page sees the key;
// while no page runs, also those that act then.
std::vector<std::string> actionsBeforeThePage(std::span<const Menu> menus, bool pageRuns = true);

// The action's name under "app." ("select-all").
std::string_view actionName(MenuAction action);

// A key equivalent as an accelerator, "<Primary>r" or "<Primary><Shift>z"; nothing for "".
std::optional<std::string> acceleratorFor(std::string_view keyEquivalent);

}  // namespace quendrix::platform::gtk
