// The questions of the panels: a message dialog modal to its window that answers once, without
// holding up the main loop.

#include <memory>

#include "platform/glib/signal_closure.h"
#include "platform/gtk/file_panels.h"
#include "platform/gtk/window_adapter.h"

namespace quendrix::platform::gtk {

namespace {

struct QuestionAnswer {
  Panels::QuestionCompletion completion;
  std::size_t buttons = 0;
};

}  // namespace

void FilePanels::beginQuestion(Window& window, const QuestionSettings& settings,
                               QuestionCompletion completion) {
  auto* adapter = dynamic_cast<WindowAdapter*>(&window);
  GtkWindow* parent = adapter ? adapter->gtkWindow() : nullptr;
  if (!parent || settings.buttons.empty()) {
    completion(std::nullopt);
    return;
  }
  // Plain text: never a format string, never markup.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", settings.messageText.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                           settings.informativeText.c_str());
  for (std::size_t index = 0; index < settings.buttons.size(); ++index) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), settings.buttons[index].c_str(),
                          static_cast<gint>(index));
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog),
                                  static_cast<gint>(settings.buttons.size() - 1));
  glib::connectSignal(
      dialog, "response",
      +[](GtkDialog* dialog, gint response, gpointer data) noexcept {
        auto& answer = *static_cast<QuestionAnswer*>(data);
        // Taken first: the dialog goes below, and its data with it.
        auto completion = std::move(answer.completion);
        const bool chosen = response >= 0 && static_cast<std::size_t>(response) < answer.buttons;
        gtk_widget_destroy(GTK_WIDGET(dialog));
        if (completion) {
          completion(chosen ? std::optional<std::size_t>(static_cast<std::size_t>(response))
                            : std::nullopt);
        }
      },
      std::make_unique<QuestionAnswer>(
          QuestionAnswer{std::move(completion), settings.buttons.size()}));
  gtk_widget_show(dialog);
}

}  // namespace quendrix::platform::gtk
