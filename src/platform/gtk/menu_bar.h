#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <span>

#include "app/menu.h"

namespace quendrix::platform::gtk {

using MenuPerformer = std::function<void(app::MenuAction action)>;

// Renders the menu table into `bar` (emptied first): one submenu per menu, a section per run of
// items between separators, one application action per item ("app.<name>") with its
// accelerator, Ctrl standing for the primary modifier. `perform` answers every action.
void renderMenuBar(GtkApplication* application, GMenu* bar, std::span<const app::Menu> menus,
                   const MenuPerformer& perform);

}  // namespace quendrix::platform::gtk
