/*
 * Builds GTK's native open and save choosers from the application's panel settings and turns their
 * answers back into local paths and a modal response. A request goes from the begin methods
 * through parentOf and a make function, which returns the chooser unshown, to FileChoosers, which
 * shows and keeps it. Its answer comes back later in a lambda that reads the paths and calls the
 * completion. The path helpers exist once for GTK 4 and once for GTK 3 with the same signatures,
 * so the panel methods need no version checks.
 */
#include "platform/gtk/file_panels.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/window_base.h"

namespace quendrix::platform::gtk {

namespace {

// A window that is not a WindowBase gives null, which GTK takes as a chooser without a parent.
GtkWindow* parentOf(Window& window) {
  auto* adapter = dynamic_cast<WindowBase*>(&window);
  return adapter ? adapter->gtkWindow() : nullptr;
}

#if GTK_MAJOR_VERSION >= 4

// The chooser offers places of other file systems too; only a local file is the page's answer.
std::optional<std::filesystem::path> localPath(GFile* file) {
  glib::GUniquePtr<gchar> path(file ? g_file_get_path(file) : nullptr);
  if (!path) {
    return std::nullopt;
  }
  return std::filesystem::path(path.get());
}

// Files without a local path are left out, so the result can be shorter than the selection: three
// picked with one on a remote place gives two paths.
std::vector<std::filesystem::path> chosenPaths(GtkFileChooser* chooser) {
  std::vector<std::filesystem::path> paths;
  auto files = glib::adoptGRef(gtk_file_chooser_get_files(chooser));
  const guint count = files ? g_list_model_get_n_items(files.get()) : 0;
  for (guint index = 0; index < count; ++index) {
    // The list hands out each item with a reference of its own, which is adopted here so that it
    // is released once per turn.
    auto file = glib::adoptGRef(G_FILE(g_list_model_get_item(files.get(), index)));
    if (auto path = localPath(file.get())) {
      paths.push_back(std::move(*path));
    }
  }
  return paths;
}

void startIn(GtkFileChooser* chooser, const std::optional<std::filesystem::path>& folder) {
  if (folder) {
    auto file = glib::adoptGRef(g_file_new_for_path(folder->c_str()));
    gtk_file_chooser_set_current_folder(chooser, file.get(), nullptr);
  }
}

// The file the save chooser names, if it is a local one.
std::optional<std::filesystem::path> savedPath(GtkFileChooser* chooser) {
  auto file = glib::adoptGRef(gtk_file_chooser_get_file(chooser));
  return localPath(file.get());
}

#else

std::vector<std::filesystem::path> chosenPaths(GtkFileChooser* chooser) {
  std::vector<std::filesystem::path> paths;
  glib::GUniquePtr<GSList> names(gtk_file_chooser_get_filenames(chooser));
  for (GSList* item = names.get(); item; item = item->next) {
    paths.emplace_back(static_cast<const char*>(item->data));
  }
  return paths;
}

void startIn(GtkFileChooser* chooser, const std::optional<std::filesystem::path>& folder) {
  if (folder) {
    gtk_file_chooser_set_current_folder(chooser, folder->c_str());
  }
}

std::optional<std::filesystem::path> savedPath(GtkFileChooser* chooser) {
  glib::GUniquePtr<gchar> name(gtk_file_chooser_get_filename(chooser));
  if (!name) {
    return std::nullopt;
  }
  return std::filesystem::path(name.get());
}

#endif

}  // namespace

glib::GRefPtr<GtkFileChooserNative> makeFileChooser(GtkWindow* parent,
                                                    const OpenPanelSettings& settings) {
  // A GTK chooser picks either files or folders, so every choice other than folders opens files.
  const GtkFileChooserAction action = settings.chooses == PanelChoice::folders
                                          ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                          : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = settings.message ? settings.message->c_str() : nullptr;
  const char* accept = settings.prompt ? settings.prompt->c_str() : nullptr;
  auto chooser =
      glib::adoptGRef(gtk_file_chooser_native_new(title, parent, action, accept, nullptr));
  GtkFileChooser* fileChooser = GTK_FILE_CHOOSER(chooser.get());
  gtk_file_chooser_set_select_multiple(fileChooser, settings.allowsMultipleSelection);
#if GTK_MAJOR_VERSION < 4
  // GTK 3 keeps other file systems out of the chooser itself; GTK 4 has no such setting, which is
  // why its helpers filter through localPath.
  gtk_file_chooser_set_local_only(fileChooser, TRUE);
#endif
  gtk_file_chooser_set_create_folders(fileChooser, settings.canCreateDirectories);
  startIn(fileChooser, settings.startingFolder);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);
  return chooser;
}

glib::GRefPtr<GtkFileChooserNative> makeSaveChooser(GtkWindow* parent,
                                                    const SavePanelSettings& settings) {
  auto chooser = glib::adoptGRef(
      gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr));
  GtkFileChooser* fileChooser = GTK_FILE_CHOOSER(chooser.get());
#if GTK_MAJOR_VERSION >= 4
  // The toolkit's save chooser always asks before the chosen name replaces a file.
  gtk_file_chooser_set_create_folders(fileChooser, TRUE);
#else
  gtk_file_chooser_set_local_only(fileChooser, TRUE);
  gtk_file_chooser_set_create_folders(fileChooser, TRUE);
  // GTK 3 replaces an existing file without asking unless this is set.
  gtk_file_chooser_set_do_overwrite_confirmation(fileChooser, TRUE);
#endif
  startIn(fileChooser, settings.startingFolder);
  gtk_file_chooser_set_current_name(fileChooser, settings.suggestedName.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);
  return chooser;
}

// The choosers copy the keys before the dialogs take them by move. Members are initialised in the
// order the header declares them, so choosers_ must stay declared ahead of dialogs_.
FilePanels::FilePanels(DialogKeys keys, MakeScriptDialog make)
    : choosers_(std::make_shared<gtk::FileChoosers>(keys)),
      dialogs_(std::make_shared<gtk::ScriptDialogs>(make, std::move(keys))) {}

FilePanels::~FilePanels() = default;

void FilePanels::beginOpenPanel(Window& window, const OpenPanelSettings& settings,
                                OpenPanelCompletion completion) {
  choosers_->show(makeFileChooser(parentOf(window), settings),
                  [completion = std::move(completion)](bool accepted, GtkFileChooser* chooser) {
                    std::vector<std::filesystem::path> chosen;
                    // The paths are read here because FileChoosers drops its reference to the
                    // chooser after this answer. An accepted selection with nothing local still
                    // reports ok, with an empty list.
                    if (accepted) {
                      chosen = chosenPaths(chooser);
                    }
                    completion(accepted ? ModalResponse::ok : ModalResponse::cancel,
                               std::move(chosen));
                  });
}

void FilePanels::beginSavePanel(Window& window, const SavePanelSettings& settings,
                                SavePanelCompletion completion) {
  choosers_->show(makeSaveChooser(parentOf(window), settings),
                  [completion = std::move(completion)](bool accepted, GtkFileChooser* chooser) {
                    auto path = accepted ? savedPath(chooser) : std::nullopt;
                    // An accepted name without a local path counts as a cancel, so ok always comes
                    // with a path. Moving from the optional leaves it engaged, so the order in
                    // which the arguments are evaluated does not matter.
                    completion(path ? ModalResponse::ok : ModalResponse::cancel, std::move(path));
                  });
}

void FilePanels::beginPageDialog(Window& window, const PageDialogSettings& settings,
                                 PageDialogCompletion completion) {
  dialogs_->begin(parentOf(window), settings, std::move(completion));
}

// Dialogs end first: a chooser opened while they do is still caught by the second call, which
// loops until none is open.
void FilePanels::cancelAll() {
  dialogs_->cancelAll();
  choosers_->cancelAll();
}

}  // namespace quendrix::platform::gtk
