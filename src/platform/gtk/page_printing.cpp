#include "platform/gtk/page_printing.h"

#include <gtk/gtkunixprint.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/glib/glib_ptr.h"
#include "platform/glib/signal_closure.h"
#include "platform/gtk/message_dialog.h"
#include "runtime/resource_folder.h"

namespace quendrix::platform::gtk {

namespace {

// The reference keeps the view alive for the response handler, which runs long after printPage has
// returned.
struct PrintRequest {
  glib::GRefPtr<WebKitWebView> view;
};

// What the view showed behind the page before it printed on white.
struct PrintBackground {
  glib::GRefPtr<WebKitWebView> view;
  GdkRGBA shown;
};

constexpr GdkRGBA paper{1, 1, 1, 1};

// The paper is white whatever the window's look: the view's background, the theme's colour or
// none, is what a page without a background of its own prints on. The view shows its colour
// again once the printing has ended, unless the theme gave it another meanwhile.
void printOnPaper(WebKitWebView* view, WebKitPrintOperation* operation) {
  GdkRGBA shown{};
  webkit_web_view_get_background_color(view, &shown);
  webkit_web_view_set_background_color(view, &paper);
  glib::connectSignal(
      operation, "finished",
      +[](WebKitPrintOperation*, gpointer data) noexcept {
        auto* background = static_cast<PrintBackground*>(data);
        GdkRGBA now{};
        webkit_web_view_get_background_color(background->view.get(), &now);
        if (gdk_rgba_equal(&now, &paper)) {
          webkit_web_view_set_background_color(background->view.get(), &background->shown);
        }
      },
      std::make_unique<PrintBackground>(PrintBackground{glib::retainGRef(view), shown}));
}

// Prints with what the dialog holds. The view keeps the operation until the next one replaces it
// or the view goes.
void printWith(WebKitWebView* view, GtkPrintUnixDialog* dialog) {
  GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
  if (!printer) {
    return;
  }
  auto settings = glib::adoptGRef(gtk_print_unix_dialog_get_settings(dialog));
  gtk_print_settings_set_printer(settings.get(), gtk_printer_get_name(printer));
  auto operation = glib::adoptGRef(webkit_print_operation_new(view));
  webkit_print_operation_set_print_settings(operation.get(), settings.get());
  webkit_print_operation_set_page_setup(operation.get(),
                                        gtk_print_unix_dialog_get_page_setup(dialog));
  printOnPaper(view, operation.get());
  webkit_print_operation_print(operation.get());
  g_object_set_data_full(G_OBJECT(view), "quendrix-print-operation", g_object_ref(operation.get()),
                         g_object_unref);
}

// The user's documents folder where the desktop names one that exists, else the home folder.
std::filesystem::path documentsFolder() {
  if (const gchar* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)) {
    std::error_code error;
    if (std::filesystem::is_directory(documents, error)) {
      return documents;
    }
  }
  return runtime::homeFolder();
}

// Print to File starts on the proposed file rather than on output.pdf in the working folder.
void proposeFile(GtkPrintUnixDialog* dialog, const std::string& fileName) {
  const std::filesystem::path file = documentsFolder() / fileName;
  glib::GUniquePtr<gchar> uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
  if (!uri) {
    return;
  }
  auto settings = glib::adoptGRef(gtk_print_settings_new());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_unix_dialog_set_settings(dialog, settings.get());
}

#if GTK_MAJOR_VERSION >= 4
// The dialog's list of printers, the first list among its widgets.
GtkWidget* printerList(GtkWidget* widget) {
  if (GTK_IS_TREE_VIEW(widget) || GTK_IS_COLUMN_VIEW(widget)) {
    return widget;
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (GtkWidget* found = printerList(child)) {
      return found;
    }
  }
  return nullptr;
}
#endif

}  // namespace

void printPage(WebKitWebView* view, const std::string& fileName) {
#if GTK_MAJOR_VERSION >= 4
  GtkWidget* toplevel = GTK_WIDGET(gtk_widget_get_root(GTK_WIDGET(view)));
#else
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
#endif
  GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  auto* unix = GTK_PRINT_UNIX_DIALOG(dialog);
  gtk_print_unix_dialog_set_embed_page_setup(unix, TRUE);
  proposeFile(unix, fileName);
  gtk_print_unix_dialog_set_manual_capabilities(
      unix, GtkPrintCapabilities(GTK_PRINT_CAPABILITY_GENERATE_PDF | GTK_PRINT_CAPABILITY_COPIES |
                                 GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_REVERSE |
                                 GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_PAGE_SET |
                                 GTK_PRINT_CAPABILITY_NUMBER_UP));
#if GTK_MAJOR_VERSION >= 4
  // It opens with the keyboard in its list of printers, as on GTK 3, not on its first tab.
  if (GtkWidget* printers = printerList(dialog)) {
    gtk_window_set_focus(GTK_WINDOW(dialog), printers);
  }
#endif
  // Answered through its response, never by a loop of its own.
  glib::connectSignal(
      dialog, "response",
      +[](GtkDialog* answered, gint response, gpointer data) noexcept {
        if (response == GTK_RESPONSE_OK) {
          printWith(static_cast<PrintRequest*>(data)->view.get(), GTK_PRINT_UNIX_DIALOG(answered));
        }
        destroyDialog(GTK_WIDGET(answered));
      },
      std::make_unique<PrintRequest>(PrintRequest{glib::retainGRef(view)}));
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace quendrix::platform::gtk
