#pragma once

#include "platform/question.h"

namespace quendrix::platform::gtk4 {

// Questions as message dialogs modal to the window, answered through their response signal.
class QuestionDialogs final : public Questions {
 public:
  Withdraw beginQuestion(Window& window, const Question& question, Completion completion) override;
};

}  // namespace quendrix::platform::gtk4
