#pragma once

#include <gtk/gtk.h>

#include "platform/gtk/menu_bar.h"

namespace quendrix::platform::gtk3 {

// Routes the window's key presses, in place of the toolkit's order (accelerators first): the
// accelerators of `first` act at once; every other key goes to the focused widget first (the
// web view, which hands back what its page left alone, so that the key arrives here once more),
// then to the accelerators and mnemonics, then to the window's key bindings.
void routeKeysToTheFocusFirst(GtkWindow* window, GtkApplication* application,
                              gtk::ActionsBeforeThePage first);

}  // namespace quendrix::platform::gtk3
