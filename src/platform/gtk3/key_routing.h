#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

namespace quendrix::platform::gtk3 {

// The application actions (names under "app.") whose accelerators act before the focused
// widget sees the key. The application fills it in place whenever it installs its menu.
using ActionsBeforeThePage = std::shared_ptr<std::vector<std::string>>;

// Routes the window's key presses, in place of the toolkit's order (accelerators first): the
// accelerators of `first` act at once; every other key goes to the focused widget first (the
// web view, which hands back what its page left alone, so that the key arrives here once more),
// then to the accelerators and mnemonics, then to the window's key bindings.
void routeKeysToTheFocusFirst(GtkWindow* window, GtkApplication* application,
                              ActionsBeforeThePage first);

}  // namespace quendrix::platform::gtk3
