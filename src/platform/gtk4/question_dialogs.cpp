/*
 * Finds the GTK window behind the given one and hands the question to the shared dialog code.
 */
#include "platform/gtk4/question_dialogs.h"

#include <utility>

#include "platform/gtk/question_dialog.h"
#include "platform/gtk4/window_adapter.h"

namespace quendrix::platform::gtk4 {

Questions::Withdraw QuestionDialogs::beginQuestion(Window& window, const Question& question,
                                                   Completion completion) {
  // Null for another kind of window: the question is still passed on, without a parent.
  auto* adapter = dynamic_cast<WindowAdapter*>(&window);
  return gtk::askInDialog(adapter ? adapter->gtkWindow() : nullptr, question,
                          std::move(completion));
}

}  // namespace quendrix::platform::gtk4
