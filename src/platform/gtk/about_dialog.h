#pragma once

#include <gtk/gtk.h>

namespace quendrix::platform::gtk {

// The standard about dialog, over the window when there is one.
void showAboutDialog(GtkWindow* parent);

}  // namespace quendrix::platform::gtk
