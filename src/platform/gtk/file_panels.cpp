#include "platform/gtk/file_panels.h"

#include <string>
#include <vector>

#include "platform/glib/signal_closure.h"
#include "platform/gtk/window_adapter.h"

namespace quendrix::platform::gtk {

namespace {

struct ResponseClosure {
  std::weak_ptr<FilePanels> panels;
  unsigned identifier;
  std::function<void(bool accepted, GtkFileChooser* chooser)> answer;
};

GtkWindow* parentOf(Window& window) {
  auto* adapter = dynamic_cast<WindowAdapter*>(&window);
  return adapter ? adapter->gtkWindow() : nullptr;
}

std::vector<std::filesystem::path> chosenPaths(GtkFileChooser* chooser) {
  std::vector<std::filesystem::path> paths;
  glib::GUniquePtr<GSList> names(gtk_file_chooser_get_filenames(chooser));
  for (GSList* item = names.get(); item; item = item->next) {
    paths.emplace_back(static_cast<const char*>(item->data));
  }
  return paths;
}

}  // namespace

glib::GRefPtr<GtkFileChooserNative> makeFileChooser(GtkWindow* parent,
                                                    const OpenPanelSettings& settings) {
  const GtkFileChooserAction action = settings.chooses == PanelChoice::folders
                                          ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                          : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = settings.message ? settings.message->c_str() : nullptr;
  const char* accept = settings.prompt ? settings.prompt->c_str() : nullptr;
  auto chooser =
      glib::adoptGRef(gtk_file_chooser_native_new(title, parent, action, accept, nullptr));
  GtkFileChooser* fileChooser = GTK_FILE_CHOOSER(chooser.get());
  gtk_file_chooser_set_select_multiple(fileChooser, settings.allowsMultipleSelection);
  gtk_file_chooser_set_local_only(fileChooser, TRUE);
  gtk_file_chooser_set_create_folders(fileChooser, settings.canCreateDirectories);
  if (settings.startingFolder) {
    gtk_file_chooser_set_current_folder(fileChooser, settings.startingFolder->c_str());
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);
  return chooser;
}

glib::GRefPtr<GtkFileChooserNative> makeSaveChooser(GtkWindow* parent,
                                                    const SavePanelSettings& settings) {
  auto chooser = glib::adoptGRef(
      gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr));
  GtkFileChooser* fileChooser = GTK_FILE_CHOOSER(chooser.get());
  gtk_file_chooser_set_local_only(fileChooser, TRUE);
  gtk_file_chooser_set_create_folders(fileChooser, TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(fileChooser, TRUE);
  if (settings.startingFolder) {
    gtk_file_chooser_set_current_folder(fileChooser, settings.startingFolder->c_str());
  }
  gtk_file_chooser_set_current_name(fileChooser, settings.suggestedName.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);
  return chooser;
}

FilePanels::FilePanels(GtkApplication* application) : application_(glib::retainGRef(application)) {}

FilePanels::~FilePanels() = default;

void FilePanels::beginOpenPanel(Window& window, const OpenPanelSettings& settings,
                                OpenPanelCompletion completion) {
  show(makeFileChooser(parentOf(window), settings),
       [completion = std::move(completion)](bool accepted, GtkFileChooser* chooser) {
         std::vector<std::filesystem::path> chosen;
         if (accepted) {
           chosen = chosenPaths(chooser);
         }
         completion(accepted ? ModalResponse::ok : ModalResponse::cancel, std::move(chosen));
       });
}

void FilePanels::beginSavePanel(Window& window, const SavePanelSettings& settings,
                                SavePanelCompletion completion) {
  show(makeSaveChooser(parentOf(window), settings),
       [completion = std::move(completion)](bool accepted, GtkFileChooser* chooser) {
         glib::GUniquePtr<gchar> name(accepted ? gtk_file_chooser_get_filename(chooser) : nullptr);
         if (!name) {
           completion(ModalResponse::cancel, std::nullopt);
           return;
         }
         completion(ModalResponse::ok, std::filesystem::path(name.get()));
       });
}

void FilePanels::show(glib::GRefPtr<GtkFileChooserNative> chooser, Answer answer) {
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
        auto panels = closure.panels.lock();
        answer(response == GTK_RESPONSE_ACCEPT, GTK_FILE_CHOOSER(dialog));
        // The signal holds the dialog for the rest of its emission.
        if (panels) {
          panels->finished(closure.identifier);
        }
      },
      std::make_unique<ResponseClosure>(
          ResponseClosure{weak_from_this(), identifier, std::move(answer)}));
  open_.emplace(identifier, chooser);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser.get()));
}

void FilePanels::finished(unsigned identifier) {
  open_.erase(identifier);
}

void FilePanels::runAlert(const AlertSettings& settings) {
  GtkWindow* parent = gtk_application_get_active_window(application_.get());
  // The page's text as plain text: never a format string, never markup.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_OTHER,
      GTK_BUTTONS_OK, "%s", settings.messageText.c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace quendrix::platform::gtk
