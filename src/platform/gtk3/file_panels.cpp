/*
 * Turns panel settings into native GTK choosers and page dialogs, and turns the user's answers
 * back into completions. The open and save panels take the same path: build a configured chooser,
 * hand it to choosers_ to show, then translate its answer in a callback. Page dialogs go through
 * dialogs_, which is given makeScriptDialog to build them with. Results travel only through the
 * completions, as the begin methods return nothing.
 */
#include "platform/gtk3/file_panels.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/gtk3/script_dialogs.h"
#include "platform/gtk3/window_adapter.h"

namespace quendrix::platform::gtk3 {

namespace {

// Null for a window that is not this toolkit's adapter; GTK accepts a null parent, and the panel
// then belongs to no window.
GtkWindow* parentOf(Window& window) {
  auto* adapter = dynamic_cast<WindowAdapter*>(&window);
  return adapter ? adapter->gtkWindow() : nullptr;
}

std::vector<std::filesystem::path> chosenPaths(GtkFileChooser* chooser) {
  std::vector<std::filesystem::path> paths;
  glib::GUniquePtr<GSList> names(gtk_file_chooser_get_filenames(chooser));
  // GTK's empty list is a null pointer, so the loop is skipped and the result is an empty vector.
  for (GSList* item = names.get(); item; item = item->next) {
    paths.emplace_back(static_cast<const char*>(item->data));
  }
  return paths;
}

}  // namespace

glib::GRefPtr<GtkFileChooserNative> makeFileChooser(GtkWindow* parent,
                                                    const OpenPanelSettings& settings) {
  // Only folders selects the folder action; any other choice opens files.
  const GtkFileChooserAction action = settings.chooses == PanelChoice::folders
                                          ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                          : GTK_FILE_CHOOSER_ACTION_OPEN;
  // Null makes GTK use its own title and button label. Both pointers borrow from settings, which
  // outlives the call below.
  const char* title = settings.message ? settings.message->c_str() : nullptr;
  const char* accept = settings.prompt ? settings.prompt->c_str() : nullptr;
  // A native chooser is a plain GObject and not a floating widget, so its first reference is
  // adopted here; adding another would leak it.
  auto chooser =
      glib::adoptGRef(gtk_file_chooser_native_new(title, parent, action, accept, nullptr));
  GtkFileChooser* fileChooser = GTK_FILE_CHOOSER(chooser.get());
  gtk_file_chooser_set_select_multiple(fileChooser, settings.allowsMultipleSelection);
  // Keeps choices to local files, because chosenPaths reads file names and a remote address has
  // none.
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
  // The chooser asks before it accepts a name already in use, so an accepted path may still name
  // an existing file.
  gtk_file_chooser_set_do_overwrite_confirmation(fileChooser, TRUE);
  if (settings.startingFolder) {
    gtk_file_chooser_set_current_folder(fileChooser, settings.startingFolder->c_str());
  }
  // Fills in the name field only, so the file need not exist yet.
  gtk_file_chooser_set_current_name(fileChooser, settings.suggestedName.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);
  return chooser;
}

// The keys serve both members and must be read for the choosers before they are moved into the
// dialogs. Members are initialised in the order the class declares them, not in the order of this
// list.
FilePanels::FilePanels(DialogKeys keys)
    : choosers_(std::make_shared<gtk::FileChoosers>(keys)),
      dialogs_(std::make_shared<gtk::ScriptDialogs>(makeScriptDialog, std::move(keys))) {}

FilePanels::~FilePanels() = default;

void FilePanels::beginOpenPanel(Window& window, const OpenPanelSettings& settings,
                                OpenPanelCompletion completion) {
  choosers_->show(makeFileChooser(parentOf(window), settings),
                  [completion = std::move(completion)](bool accepted, GtkFileChooser* chooser) {
                    // Stays empty on cancel, when the chooser is not read at all. The response
                    // follows accepted alone, not the number of paths.
                    std::vector<std::filesystem::path> chosen;
                    if (accepted) {
                      chosen = chosenPaths(chooser);
                    }
                    completion(accepted ? ModalResponse::ok : ModalResponse::cancel,
                               std::move(chosen));
                  });
}

void FilePanels::beginSavePanel(Window& window, const SavePanelSettings& settings,
                                SavePanelCompletion completion) {
  choosers_->show(
      makeSaveChooser(parentOf(window), settings),
      [completion = std::move(completion)](bool accepted, GtkFileChooser* chooser) {
        // Null both when the user cancelled and when the chooser has no local file name. Both end
        // as cancel with no path, so an ok from a save panel always carries one.
        glib::GUniquePtr<gchar> name(accepted ? gtk_file_chooser_get_filename(chooser) : nullptr);
        if (!name) {
          completion(ModalResponse::cancel, std::nullopt);
          return;
        }
        completion(ModalResponse::ok, std::filesystem::path(name.get()));
      });
}

void FilePanels::beginPageDialog(Window& window, const PageDialogSettings& settings,
                                 PageDialogCompletion completion) {
  dialogs_->begin(parentOf(window), settings, std::move(completion));
}

void FilePanels::cancelAll() {
  // The two holders keep separate sets of open panels, so both have to be told.
  dialogs_->cancelAll();
  choosers_->cancelAll();
}

}  // namespace quendrix::platform::gtk3
