#include "platform/gtk/question_dialog.h"

#include <memory>
#include <utility>

#include "platform/glib/signal_closure.h"
#include "platform/gtk/message_dialog.h"

namespace quendrix::platform::gtk {

namespace {

// Runs the completion once: with the chosen button, or with the default one when the dialog
// goes without an answer.
// Not copyable: a copy made on the way to the heap would answer at once as it went.
struct Answer {
  Answer(Questions::Completion completion, std::size_t fallback)
      : completion(std::move(completion)), fallback(fallback) {}
  ~Answer() {
    if (completion) {
      completion(fallback);
    }
  }
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;

  Questions::Completion completion;
  std::size_t fallback;  // the default button's index
};

}  // namespace

Questions::Withdraw askInDialog(GtkWindow* parent, const Question& question,
                                Questions::Completion completion) {
  GtkWidget* dialog = makeMessageDialog(parent, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                        question.message, question.detail);
  for (std::size_t index = 0; index < question.buttons.size(); ++index) {
    addDialogButton(GTK_DIALOG(dialog), question.buttons[index].c_str(), static_cast<gint>(index));
  }
  const std::size_t fallback = question.buttons.empty() ? 0 : question.buttons.size() - 1;
  focusDefaultResponse(GTK_DIALOG(dialog), static_cast<gint>(fallback));
  glib::connectSignal(
      dialog, "response",
      +[](GtkDialog* answered, gint response, gpointer data) noexcept {
        auto& answer = *static_cast<Answer*>(data);
        // Escape, the close button and the window's end give the default answer.
        const std::size_t chosen =
            response >= 0 ? static_cast<std::size_t>(response) : answer.fallback;
        if (auto completion = std::exchange(answer.completion, nullptr)) {
          completion(chosen);
        }
        destroyDialog(GTK_WIDGET(answered));
      },
      std::make_unique<Answer>(std::move(completion), fallback));
  // The dialog while it is on the screen, for its withdrawal.
  auto shown = std::make_shared<GtkWidget*>(dialog);
  glib::connectWeak(
      dialog, "destroy", std::weak_ptr(shown),
      +[](GtkWidget*& gone, GtkWidget*) noexcept { gone = nullptr; });
  gtk_window_present(GTK_WINDOW(dialog));
  return [shown] {
    if (*shown) {
      gtk_dialog_response(GTK_DIALOG(*shown), GTK_RESPONSE_DELETE_EVENT);
    }
  };
}

}  // namespace quendrix::platform::gtk
