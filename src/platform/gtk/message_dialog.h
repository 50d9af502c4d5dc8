#pragma once

#include <gtk/gtk.h>

#include <string>

namespace quendrix::platform::gtk {

// A modal message dialog with its two texts as plain text, never a format string and never
// markup; buttons, title and answers are the caller's.
GtkWidget* makeMessageDialog(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons,
                             const std::string& primary, const std::string& secondary);

// Makes `response` the dialog's default and gives its button the focus, so that the dialog
// opens there (not on its text) for the keyboard and screen readers; before it is shown.
void focusDefaultResponse(GtkDialog* dialog, gint response);

// Adds a button with a mnemonic label, which screen readers name by its text alone.
GtkWidget* addDialogButton(GtkDialog* dialog, const char* label, gint response);

// Shows the dialog and runs its own loop, for when nothing else runs yet: it ends with the
// dialog's response, or when the session asks the process to end. The dialog stays the caller's.
void runAlone(GtkWidget* dialog);

// Takes a dialog (any window of the shell's own) off the screen and destroys it.
void destroyDialog(GtkWidget* dialog);

}  // namespace quendrix::platform::gtk
