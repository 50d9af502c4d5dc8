#include "platform/gtk/script_dialogs.h"

#include <utility>

#include "platform/glib/signal_closure.h"
#include "platform/gtk/message_dialog.h"

namespace quendrix::platform::gtk {

struct ScriptDialogs::Open {
  glib::GRefPtr<GtkWidget> dialog;
  GtkWidget* entry = nullptr;  // the prompt's text field, owned by the dialog
  Panels::PageDialogCompletion completion;
};

void groupAlone(GtkWindow* dialog) {
  auto group = glib::adoptGRef(gtk_window_group_new());
  gtk_window_group_add_window(group.get(), dialog);
}

GtkWidget* beginScriptDialog(GtkWindow* parent, const PageDialogSettings& settings) {
#if GTK_MAJOR_VERSION >= 4
  // A dialog to screen readers, as on GTK 3: GTK 4.8 tells them the role only when it is given
  // at construction, and a generic one otherwise.
  GtkWidget* dialog =
      GTK_WIDGET(g_object_new(GTK_TYPE_DIALOG, "use-header-bar", FALSE, "accessible-role",
                              GTK_ACCESSIBLE_ROLE_DIALOG, nullptr));
#else
  GtkWidget* dialog = GTK_WIDGET(g_object_new(GTK_TYPE_DIALOG, "use-header-bar", FALSE, nullptr));
#endif
  GtkWindow* window = GTK_WINDOW(dialog);
  gtk_window_set_title(window, settings.title.c_str());
  if (parent) {
    gtk_window_set_transient_for(window, parent);
    gtk_window_set_destroy_with_parent(window, TRUE);
  }
  gtk_window_set_resizable(window, FALSE);
  // Modal to the window manager, but with a grab of its own group only.
  groupAlone(window);
  gtk_window_set_modal(window, TRUE);
  return dialog;
}

void finishScriptDialog(GtkWidget* dialog, const PageDialogSettings& settings, GtkWidget* prompt) {
  if (settings.offersSuppression) {
    addDialogButton(GTK_DIALOG(dialog), "_Don\u2019t show more dialogs from this page",
                    suppressResponse);
  }
  const bool leaving = settings.kind == PageDialogKind::leavePage;
  if (settings.kind != PageDialogKind::alert) {
    addDialogButton(GTK_DIALOG(dialog), leaving ? "_Stay" : "_Cancel", GTK_RESPONSE_CANCEL);
  }
  addDialogButton(GTK_DIALOG(dialog), leaving ? "_Leave" : "_OK", GTK_RESPONSE_OK);
  // Opens on its default button, never on the message's scroll pane; staying on the page is the
  // safe answer to leaving it.
  focusDefaultResponse(GTK_DIALOG(dialog), leaving ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_OK);
  if (prompt) {
    gtk_widget_grab_focus(prompt);  // typing goes into it, its default text selected
  }
}

ScriptDialogs::ScriptDialogs(MakeScriptDialog make, DialogKeys keys)
    : make_(make), keys_(std::move(keys)) {}

ScriptDialogs::~ScriptDialogs() {
  // The weak references no longer lock by now, so signals from the closing windows are ignored and
  // cancelAll's own calls to answer do the work.
  cancelAll();
}

void ScriptDialogs::begin(GtkWindow* parent, const PageDialogSettings& settings,
                          Panels::PageDialogCompletion completion) {
  const unsigned identifier = nextIdentifier_++;
  auto open = std::make_unique<Open>();
  open->dialog = glib::retainGRef(make_(parent, settings, &open->entry));
  open->completion = std::move(completion);
  GtkWidget* dialog = open->dialog.get();
  glib::connectWeak(
      dialog, "response", weak_from_this(), identifier,
      +[](ScriptDialogs& self, const unsigned& identifier, GtkDialog*, gint response) noexcept {
        PageDialogResponse answer;
        answer.response = response == GTK_RESPONSE_OK ? ModalResponse::ok : ModalResponse::cancel;
        answer.suppress = response == suppressResponse;
        self.answer(identifier, answer);
      });
  // Destroyed with its window, or by anyone else: cancelled.
  glib::connectWeak(
      dialog, "destroy", weak_from_this(), identifier,
      +[](ScriptDialogs& self, const unsigned& identifier, GtkWidget*) noexcept {
        self.answer(identifier, PageDialogResponse{});
      });
  if (keys_) {
    keys_(GTK_WINDOW(dialog));
  }
  open_.emplace(identifier, std::move(open));
  gtk_window_present(GTK_WINDOW(dialog));
}

void ScriptDialogs::answer(unsigned identifier, const PageDialogResponse& response) {
  auto found = open_.find(identifier);
  if (found == open_.end()) {
    return;  // answered already
  }
  std::unique_ptr<Open> open = std::move(found->second);
  open_.erase(found);
  PageDialogResponse answer = response;
  if (open->entry && answer.response == ModalResponse::ok) {
    glib::GUniquePtr<gchar> text(gtk_editable_get_chars(GTK_EDITABLE(open->entry), 0, -1));
    answer.text = text ? text.get() : "";
  }
  // Gone before the page goes on, which may ask for the next dialog at once.
  destroyDialog(open->dialog.get());
  open->completion(answer);
}

void ScriptDialogs::cancelAll() {
  // The first dialog is looked up afresh each time, since a completion may add or remove some; one
  // begun meanwhile is cancelled too.
  while (!open_.empty()) {
    answer(open_.begin()->first, PageDialogResponse{});
  }
}

}  // namespace quendrix::platform::gtk
