#pragma once

#include <gtk/gtk.h>

#include "platform/panels.h"

namespace quendrix::platform::gtk4 {

// The page's dialog for the settings on GtkDialog, not yet shown, and its prompt's text field
// where it has one; gtk::ScriptDialogs shows and answers it.
GtkWidget* makeScriptDialog(GtkWindow* parent, const PageDialogSettings& settings,
                            GtkWidget** prompt = nullptr);

}  // namespace quendrix::platform::gtk4
