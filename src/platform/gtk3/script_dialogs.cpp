#include "platform/gtk3/script_dialogs.h"

#include <utility>

#include "platform/glib/signal_closure.h"
#include "platform/gtk3/message_dialog.h"

namespace quendrix::platform::gtk3 {

namespace {

// The response of the choice to see no more dialogs of the page.
constexpr gint suppressResponse = 1;
// A long message scrolls rather than growing the dialog past the screen.
constexpr gint messageHeight = 320;

}  // namespace

struct ScriptDialogs::Open {
  glib::GRefPtr<GtkWidget> dialog;
  GtkEntry* entry = nullptr;  // the prompt's text field, owned by the dialog
  Panels::PageDialogCompletion completion;
};

GtkWidget* makeScriptDialog(GtkWindow* parent, const PageDialogSettings& settings,
                            GtkEntry** prompt) {
  GtkWidget* dialog = GTK_WIDGET(g_object_new(GTK_TYPE_DIALOG, "use-header-bar", FALSE, nullptr));
  GtkWindow* window = GTK_WINDOW(dialog);
  gtk_window_set_title(window, settings.title.c_str());
  if (parent) {
    gtk_window_set_transient_for(window, parent);
    gtk_window_set_destroy_with_parent(window, TRUE);
  }
  gtk_window_set_resizable(window, FALSE);
  // Modal to the window manager, but with a grab of its own group only.
  auto group = glib::adoptGRef(gtk_window_group_new());
  gtk_window_group_add_window(group.get(), window);
  gtk_window_set_modal(window, TRUE);

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(content), 12);
  gtk_box_set_spacing(GTK_BOX(content), 12);
  // Plain text: never markup.
  GtkWidget* label = gtk_label_new(settings.messageText.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scrolled), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scrolled), messageHeight);
  gtk_container_add(GTK_CONTAINER(scrolled), label);
  gtk_box_pack_start(GTK_BOX(content), scrolled, TRUE, TRUE, 0);
  GtkWidget* entry = nullptr;
  if (settings.kind == PageDialogKind::prompt) {
    entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), settings.defaultText.c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_widget_set_name(entry, "prompt");
    // Named by the page's question, as a label beside it would name it.
    atk_object_set_name(gtk_widget_get_accessible(entry), settings.messageText.c_str());
    gtk_box_pack_start(GTK_BOX(content), entry, FALSE, FALSE, 0);
  }

  if (settings.offersSuppression) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Don\u2019t show more dialogs from this page",
                          suppressResponse);
  }
  const bool leaving = settings.kind == PageDialogKind::leavePage;
  if (settings.kind != PageDialogKind::alert) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), leaving ? "_Stay" : "_Cancel", GTK_RESPONSE_CANCEL);
  }
  gtk_dialog_add_button(GTK_DIALOG(dialog), leaving ? "_Leave" : "_OK", GTK_RESPONSE_OK);
  gtk_widget_show_all(content);
  // Opens on its default button, never on the message's scroll pane; staying on the page is the
  // safe answer to leaving it.
  focusDefaultResponse(GTK_DIALOG(dialog), leaving ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_OK);
  if (entry) {
    gtk_widget_grab_focus(entry);  // typing goes into it, its default text selected
  }
  if (prompt) {
    *prompt = entry ? GTK_ENTRY(entry) : nullptr;
  }
  return dialog;
}

ScriptDialogs::ScriptDialogs(DialogKeys keys) : keys_(std::move(keys)) {}

ScriptDialogs::~ScriptDialogs() {
  cancelAll();
}

void ScriptDialogs::begin(GtkWindow* parent, const PageDialogSettings& settings,
                          Panels::PageDialogCompletion completion) {
  const unsigned identifier = nextIdentifier_++;
  auto open = std::make_unique<Open>();
  open->dialog = glib::retainGRef(makeScriptDialog(parent, settings, &open->entry));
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
    answer.text = gtk_entry_get_text(open->entry);
  }
  // Gone before the page goes on, which may ask for the next dialog at once.
  gtk_widget_destroy(open->dialog.get());
  open->completion(answer);
}

void ScriptDialogs::cancelAll() {
  while (!open_.empty()) {
    answer(open_.begin()->first, PageDialogResponse{});
  }
}

}  // namespace quendrix::platform::gtk3
