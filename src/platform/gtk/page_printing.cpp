/*
 * Shows GTK's print dialog for a web view and passes its choices to a WebKit print operation.
 * printPage sets the dialog up and returns; the response handler later calls printWith if the user
 * accepted, and destroys the dialog whatever the answer.
 */
#include "platform/gtk/page_printing.h"

#include <gtk/gtkunixprint.h>

#include <memory>

#include "platform/glib/glib_ptr.h"
#include "platform/glib/signal_closure.h"

namespace quendrix::platform::gtk {

namespace {

// The reference keeps the view alive for the response handler, which runs long after printPage has
// returned.
struct PrintRequest {
  glib::GRefPtr<WebKitWebView> view;
};

// Prints with what the dialog holds. The view keeps the operation until the next one replaces it
// or the view goes.
void printWith(WebKitWebView* view, GtkPrintUnixDialog* dialog) {
  // With no printer selected nothing is printed, and the response handler still closes the dialog.
  GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
  if (!printer) {
    return;
  }
  auto settings = glib::adoptGRef(gtk_print_unix_dialog_get_settings(dialog));
  // The operation is given settings, not a GtkPrinter, so the chosen printer travels in them by
  // its name.
  gtk_print_settings_set_printer(settings.get(), gtk_printer_get_name(printer));
  auto operation = glib::adoptGRef(webkit_print_operation_new(view));
  webkit_print_operation_set_print_settings(operation.get(), settings.get());
  webkit_print_operation_set_page_setup(operation.get(),
                                        gtk_print_unix_dialog_get_page_setup(dialog));
  webkit_print_operation_print(operation.get());
  // Printing goes on after this function returns, when the local reference is gone; the view
  // therefore gets a second one.
  g_object_set_data_full(G_OBJECT(view), "quendrix-print-operation", g_object_ref(operation.get()),
                         g_object_unref);
}

}  // namespace

void printPage(WebKitWebView* view) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // For a widget outside any window GTK returns the topmost widget, which need not be a window;
  // the dialog then has no parent.
  GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  auto* unix = GTK_PRINT_UNIX_DIALOG(dialog);
  // Puts the choice of paper and orientation into the dialog, where printWith reads it back.
  gtk_print_unix_dialog_set_embed_page_setup(unix, TRUE);
  gtk_print_unix_dialog_set_manual_capabilities(
      unix, GtkPrintCapabilities(GTK_PRINT_CAPABILITY_GENERATE_PDF | GTK_PRINT_CAPABILITY_COPIES |
                                 GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_REVERSE |
                                 GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_PAGE_SET |
                                 GTK_PRINT_CAPABILITY_NUMBER_UP));
  // Answered through its response, never by a loop of its own.
  glib::connectSignal(
      dialog, "response",
      +[](GtkDialog* answered, gint response, gpointer data) noexcept {
        // Cancelling or closing the dialog gives another response and prints nothing. printWith
        // has to come before the destruction, since it reads the dialog.
        if (response == GTK_RESPONSE_OK) {
          printWith(static_cast<PrintRequest*>(data)->view.get(), GTK_PRINT_UNIX_DIALOG(answered));
        }
        gtk_widget_destroy(GTK_WIDGET(answered));
      },
      std::make_unique<PrintRequest>(PrintRequest{glib::retainGRef(view)}));
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace quendrix::platform::gtk
