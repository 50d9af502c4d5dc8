#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>

#include "platform/glib/glib_ptr.h"
#include "platform/panels.h"

namespace quendrix::platform::gtk {

// Makes the quit and close keys of the application act in a dialog as in the main window.
using DialogKeys = std::function<void(GtkWindow* dialog)>;

// The skin's dialog for the settings, not yet shown, and its prompt's text field (a
// GtkEditable) where it has one. Its buttons answer GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL and
// suppressResponse.
using MakeScriptDialog = GtkWidget* (*)(GtkWindow* parent, const PageDialogSettings& settings,
                                        GtkWidget** prompt);

// The response of the choice to see no more dialogs of the page.
inline constexpr gint suppressResponse = 1;
// A long message scrolls rather than growing the dialog past the screen.
inline constexpr gint messageHeight = 320;

// The page's dialogs, shown without a loop of their own: each answers through its completion
// once the user ends it, its window is closed or destroyed, or all are cancelled. A dialog
// holds no grab over the main window, so that its close button still acts.
class ScriptDialogs final : public std::enable_shared_from_this<ScriptDialogs> {
 public:
  ScriptDialogs(MakeScriptDialog make, DialogKeys keys);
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

  MakeScriptDialog make_;
  DialogKeys keys_;
  std::map<unsigned, std::unique_ptr<Open>> open_;
  unsigned nextIdentifier_ = 1;
};

// Puts the window in a group of its own, so that its grab, while modal, holds only itself: the
// main window's close button still acts.
void groupAlone(GtkWindow* dialog);

// The page's dialog as each skin begins it: titled, modal to `parent` within a group of its
// own, its content area still empty.
GtkWidget* beginScriptDialog(GtkWindow* parent, const PageDialogSettings& settings);

// Adds the dialog's buttons and gives the focus to its default one, or to the prompt's field.
void finishScriptDialog(GtkWidget* dialog, const PageDialogSettings& settings, GtkWidget* prompt);

}  // namespace quendrix::platform::gtk
