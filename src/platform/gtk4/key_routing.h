#pragma once

#include <gtk/gtk.h>

#include "platform/gtk/menu_bar.h"

namespace quendrix::platform::gtk4 {

// Routes the window's key presses, in place of the toolkit's order (the application's
// accelerators first, in the capture phase): the accelerators of `first` act at once; every
// other key goes to the focused widget first (the web view, which hands back what its page left
// alone: the key comes through the window once more and the web view lets it pass), and what
// it leaves goes on, as it bubbles up, to the window's own shortcuts (mnemonics, the menu bar's
// key, key bindings) and the accelerators.
void routeKeysToTheFocusFirst(GtkWindow* window, GtkApplication* application,
                              gtk::ActionsBeforeThePage first);

}  // namespace quendrix::platform::gtk4
