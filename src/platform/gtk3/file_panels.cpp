#include "platform/gtk3/file_panels.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/glib/signal_closure.h"
#include "platform/gtk3/window_adapter.h"

namespace quendrix::platform::gtk3 {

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
    auto group = glib::adoptGRef(gtk_window_group_new());
    gtk_window_group_add_window(group.get(), window);
    if (keys) {
      keys(window);
    }
  }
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

FilePanels::FilePanels(DialogKeys keys)
    : keys_(std::move(keys)), dialogs_(std::make_shared<ScriptDialogs>(keys_)) {}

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
  likeThePageDialogs(parent, keys_);
}

void FilePanels::finished(unsigned identifier) {
  open_.erase(identifier);
}

void FilePanels::beginPageDialog(Window& window, const PageDialogSettings& settings,
                                 PageDialogCompletion completion) {
  dialogs_->begin(parentOf(window), settings, std::move(completion));
}

void FilePanels::cancelAll() {
  dialogs_->cancelAll();
  while (!open_.empty()) {
    const unsigned identifier = open_.begin()->first;
    const glib::GRefPtr<GtkFileChooserNative> chooser = open_.begin()->second;
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(chooser.get()));
    // Its answer is a cancel, as the user's would be.
    g_signal_emit_by_name(chooser.get(), "response", GTK_RESPONSE_CANCEL);
    open_.erase(identifier);
  }
}

}  // namespace quendrix::platform::gtk3
