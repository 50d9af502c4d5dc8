/*
 * Builds, runs and destroys message dialogs, hiding where GTK 3 and GTK 4 differ. A dialog is made
 * first, then given its buttons, then its default response, and only then shown. runAlone leaves
 * it alive, so destroyDialog is a separate last step.
 */
#include "platform/gtk/message_dialog.h"

#include <vector>

#include "platform/gio/session_signals.h"
#include "platform/glib/signal_closure.h"

namespace quendrix::platform::gtk {

GtkWidget* makeMessageDialog(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons,
                             const std::string& primary, const std::string& secondary) {
#if GTK_MAJOR_VERSION >= 4
  // A dialog to screen readers, as GTK 3 has it: GTK 4.8 leaves its role generic.
  GtkWidget* dialog = GTK_WIDGET(
      g_object_new(GTK_TYPE_MESSAGE_DIALOG, "use-header-bar", FALSE, "message-type", type,
                   "buttons", buttons, "text", primary.c_str(), "modal", TRUE, "transient-for",
                   parent, "accessible-role", GTK_ACCESSIBLE_ROLE_ALERT_DIALOG, nullptr));
#else
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, buttons, "%s", primary.c_str());
#endif
  // Passing the text as an argument keeps a percent sign literal: "50% done" would otherwise be
  // read as a format.
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", secondary.c_str());
  return dialog;
}

void focusDefaultResponse(GtkDialog* dialog, gint response) {
  gtk_dialog_set_default_response(dialog, response);
  // The button must have been added already; for a response without one, the focus stays as it is.
  if (GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, response)) {
    gtk_widget_grab_focus(button);
  }
}

GtkWidget* addDialogButton(GtkDialog* dialog, const char* label, gint response) {
  GtkWidget* button = gtk_dialog_add_button(dialog, label, response);
#if GTK_MAJOR_VERSION >= 4
  // GTK 4.8 names the button by its mnemonic label, underscore and all, before the text it
  // shows: without the label, the text alone names it.
  gtk_accessible_reset_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL);
#endif
  return button;
}

// Both callbacks write to the local `ended`, so both must be gone before this returns, or a later
// response or session signal would write to a dead stack frame.
void runAlone(GtkWidget* dialog) {
  bool ended = false;
  const gulong response = glib::connectSignal(
      dialog, "response",
      +[](GtkDialog*, gint, gpointer data) noexcept { *static_cast<bool*>(data) = true; }, &ended);
  const std::vector<guint> signals = gio::onSessionEndRequest([&ended] { ended = true; });
#if GTK_MAJOR_VERSION >= 4
  gtk_window_present(GTK_WINDOW(dialog));
#else
  gtk_widget_show(dialog);
#endif
  // Each iteration blocks until there is something to dispatch, so waiting takes no processor
  // time. Closing the window also emits a response and ends the loop.
  while (!ended) {
    g_main_context_iteration(nullptr, TRUE);
  }
  for (const guint source : signals) {
    g_source_remove(source);
  }
  if (response) {
    g_signal_handler_disconnect(dialog, response);
  }
}

void destroyDialog(GtkWidget* dialog) {
#if GTK_MAJOR_VERSION >= 4
  // GTK holds its own reference to a toplevel window, so dropping the caller's would not destroy
  // it.
  gtk_window_destroy(GTK_WINDOW(dialog));
#else
  gtk_widget_destroy(dialog);
#endif
}

}  // namespace quendrix::platform::gtk
