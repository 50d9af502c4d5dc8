#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "platform/glib/glib_ptr.h"
#include "platform/gtk/file_choosers.h"
#include "platform/gtk/script_dialogs.h"
#include "platform/panels.h"

namespace quendrix::platform::gtk {

// Open panels on GtkFileChooserNative (the desktop portal's chooser where there is one) and
// the page's dialogs (the skin's `make`), each modal to its window and none with a loop of its own.
class FilePanels final : public Panels {
 public:
  FilePanels(DialogKeys keys, MakeScriptDialog make);
  ~FilePanels() override;
  FilePanels(const FilePanels&) = delete;
  FilePanels& operator=(const FilePanels&) = delete;

  void beginOpenPanel(Window& window, const OpenPanelSettings& settings,
                      OpenPanelCompletion completion) override;
  void beginSavePanel(Window& window, const SavePanelSettings& settings,
                      SavePanelCompletion completion) override;
  void beginPageDialog(Window& window, const PageDialogSettings& settings,
                       PageDialogCompletion completion) override;
  void cancelAll() override;

 private:
  std::shared_ptr<gtk::FileChoosers> choosers_;
  std::shared_ptr<gtk::ScriptDialogs> dialogs_;
};

// The chooser for a panel's settings, not yet shown. Exposed for the adapter tests.
glib::GRefPtr<GtkFileChooserNative> makeFileChooser(GtkWindow* parent,
                                                    const OpenPanelSettings& settings);
glib::GRefPtr<GtkFileChooserNative> makeSaveChooser(GtkWindow* parent,
                                                    const SavePanelSettings& settings);

}  // namespace quendrix::platform::gtk
