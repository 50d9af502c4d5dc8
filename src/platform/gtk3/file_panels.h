#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>

#include "platform/glib/glib_ptr.h"
#include "platform/gtk3/script_dialogs.h"
#include "platform/panels.h"

namespace quendrix::platform::gtk3 {

// Open panels on GtkFileChooserNative (the desktop portal's chooser where there is one) and
// the page's dialogs, each modal to its window and none with a loop of its own.
class FilePanels final : public Panels, public std::enable_shared_from_this<FilePanels> {
 public:
  explicit FilePanels(DialogKeys keys);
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
  using Answer = std::function<void(bool accepted, GtkFileChooser* chooser)>;
  // Shows the chooser and keeps it until it answers, exactly once.
  void show(glib::GRefPtr<GtkFileChooserNative> chooser, Answer answer);
  void finished(unsigned identifier);

  DialogKeys keys_;
  std::shared_ptr<ScriptDialogs> dialogs_;
  // The panels on screen, kept until they answer.
  std::map<unsigned, glib::GRefPtr<GtkFileChooserNative>> open_;
  unsigned nextIdentifier_ = 1;
};

// The chooser for a panel's settings, not yet shown. Exposed for the adapter tests.
glib::GRefPtr<GtkFileChooserNative> makeFileChooser(GtkWindow* parent,
                                                    const OpenPanelSettings& settings);
glib::GRefPtr<GtkFileChooserNative> makeSaveChooser(GtkWindow* parent,
                                                    const SavePanelSettings& settings);

}  // namespace quendrix::platform::gtk3
