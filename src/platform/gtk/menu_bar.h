#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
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

// The names under "app." of the actions whose accelerators act before the focused widget sees
// the key, shared with every window's key routing; the application fills it in place whenever
// it installs its menu.
using ActionsBeforeThePage = std::shared_ptr<std::vector<std::string>>;

// The action of `names` (under "app.") one of whose accelerators `matches` takes, if any.
const std::string* actionForAccelerator(
    GtkApplication* application, const std::vector<std::string>& names,
    const std::function<bool(guint key, GdkModifierType modifiers)>& matches);

// The action's name under "app." ("select-all").
std::string_view actionName(MenuAction action);

// A key shortcut as an accelerator: "<Primary>r", "<Primary><Shift>z", "<Primary>plus",
// "<Primary>KP_Add"; nothing for a key that has no accelerator.
std::optional<std::string> acceleratorFor(const KeyShortcut& key);

}  // namespace quendrix::platform::gtk
