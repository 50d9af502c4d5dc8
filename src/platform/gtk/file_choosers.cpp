#include "platform/gtk/file_choosers.h"

#include <utility>

#include "platform/glib/signal_closure.h"

namespace quendrix::platform::gtk {

namespace {

struct ResponseClosure {
  std::weak_ptr<FileChoosers> choosers;
  unsigned identifier;
  FileChoosers::Answer answer;
};

// Where the chooser is a dialog of this process, it is made like the page's dialogs: the quit
// and close keys act in it, and it holds no grab over the main window.
void likeThePageDialogs(GtkWindow* parent, const DialogKeys& keys) {
  static const char* const adopted = "quendrix-adopted";
  glib::GUniquePtr<GList> toplevels(gtk_window_list_toplevels());
  for (GList* item = toplevels.get(); item; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (!GTK_IS_FILE_CHOOSER_DIALOG(window) || gtk_window_get_transient_for(window) != parent ||
        g_object_get_data(G_OBJECT(window), adopted)) {
      continue;
    }
    g_object_set_data(G_OBJECT(window), adopted, GINT_TO_POINTER(1));
    groupAlone(window);
    if (keys) {
      keys(window);
    }
  }
}

}  // namespace

FileChoosers::FileChoosers(DialogKeys keys) : keys_(std::move(keys)) {}

void FileChoosers::show(glib::GRefPtr<GtkFileChooserNative> chooser, Answer answer) {
  GtkWindow* parent = gtk_native_dialog_get_transient_for(GTK_NATIVE_DIALOG(chooser.get()));
  const unsigned identifier = nextIdentifier_++;
  glib::connectSignal(
      chooser.get(), "response",
      +[](GtkNativeDialog* dialog, gint response, gpointer data) noexcept {
        auto& closure = *static_cast<ResponseClosure*>(data);
        if (!closure.answer) {
          return;  // answered already
        }
        auto answer = std::move(closure.answer);
        closure.answer = nullptr;
        auto choosers = closure.choosers.lock();
        answer(response == GTK_RESPONSE_ACCEPT, GTK_FILE_CHOOSER(dialog));
        // The signal holds the dialog for the rest of its emission.
        if (choosers) {
          choosers->finished(closure.identifier);
        }
      },
      std::make_unique<ResponseClosure>(
          ResponseClosure{weak_from_this(), identifier, std::move(answer)}));
  open_.emplace(identifier, chooser);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser.get()));
  likeThePageDialogs(parent, keys_);
}

void FileChoosers::finished(unsigned identifier) {
  open_.erase(identifier);
}

void FileChoosers::cancelAll() {
  while (!open_.empty()) {
    const unsigned identifier = open_.begin()->first;
    const glib::GRefPtr<GtkFileChooserNative> chooser = open_.begin()->second;
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(chooser.get()));
    // Its answer is a cancel, as the user's would be.
    g_signal_emit_by_name(chooser.get(), "response", GTK_RESPONSE_CANCEL);
    open_.erase(identifier);
  }
}

}  // namespace quendrix::platform::gtk
