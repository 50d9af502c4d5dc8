#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>

#include "platform/glib/glib_ptr.h"
#include "platform/panels.h"

namespace quendrix::platform::gtk3 {

// Makes the quit and close keys of the application act in a dialog as in the main window.
using DialogKeys = std::function<void(GtkWindow* dialog)>;

// The page's dialogs on GtkMessageDialog, shown without a loop of their own: each answers
// through its completion once the user ends it, its window is closed or destroyed, or all are
// cancelled. A dialog holds no grab over the main window, so that its close button still acts.
class ScriptDialogs final : public std::enable_shared_from_this<ScriptDialogs> {
 public:
  explicit ScriptDialogs(DialogKeys keys);
  ~ScriptDialogs();
  ScriptDialogs(const ScriptDialogs&) = delete;
  ScriptDialogs& operator=(const ScriptDialogs&) = delete;

  void begin(GtkWindow* parent, const PageDialogSettings& settings,
             Panels::PageDialogCompletion completion);
  // Ends every open dialog as cancelled; their completions have run when this returns.
  void cancelAll();

 private:
  struct Open;
  void answer(unsigned identifier, const PageDialogResponse& response);

  DialogKeys keys_;
  std::map<unsigned, std::unique_ptr<Open>> open_;
  unsigned nextIdentifier_ = 1;
};

// The dialog for the settings, not yet shown, and its prompt's text field where it has one.
// Exposed for the adapter tests.
GtkWidget* makeScriptDialog(GtkWindow* parent, const PageDialogSettings& settings,
                            GtkEntry** prompt = nullptr);

}  // namespace quendrix::platform::gtk3
