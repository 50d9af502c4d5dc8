/*
 * Builds the content of a page's dialog, a scrollable message and, for a prompt, a text field,
 * between the shared begin and finish steps of the gtk layer.
 */
#include "platform/gtk3/script_dialogs.h"

#include "platform/gtk/script_dialogs.h"

namespace quendrix::platform::gtk3 {

// Ownership of the dialog is not wrapped here: the caller gets a plain pointer. The prompt
// argument may be null; otherwise it receives the text field, or null for the other kinds of
// dialog.
GtkWidget* makeScriptDialog(GtkWindow* parent, const PageDialogSettings& settings,
                            GtkWidget** prompt) {
  GtkWidget* dialog = gtk::beginScriptDialog(parent, settings);
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(content), 12);
  gtk_box_set_spacing(GTK_BOX(content), 12);
  // Plain text: never markup.
  GtkWidget* label = gtk_label_new(settings.messageText.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  // Breaks inside a word when it is too long for a line, so an unbroken string cannot stretch the
  // dialog.
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  // With no sideways scrolling the label has to wrap to the width it gets; only the height can
  // overflow.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  // A short message takes just the height it needs, and one taller than messageHeight scrolls.
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scrolled), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scrolled), gtk::messageHeight);
  gtk_container_add(GTK_CONTAINER(scrolled), label);
  gtk_box_pack_start(GTK_BOX(content), scrolled, TRUE, TRUE, 0);
  GtkWidget* entry = nullptr;
  if (settings.kind == PageDialogKind::prompt) {
    entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), settings.defaultText.c_str());
    // Enter in the field presses the dialog's default button.
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_widget_set_name(entry, "prompt");
    // Named by the page's question, as a label beside it would name it.
    atk_object_set_name(gtk_widget_get_accessible(entry), settings.messageText.c_str());
    gtk_box_pack_start(GTK_BOX(content), entry, FALSE, FALSE, 0);
  }

  // Shows the content's widgets but not the dialog itself.
  gtk_widget_show_all(content);
  gtk::finishScriptDialog(dialog, settings, entry);
  if (prompt) {
    *prompt = entry;
  }
  return dialog;
}

}  // namespace quendrix::platform::gtk3
