#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quendrix::platform {

class Window;

// A question with its buttons, the last one the default.
struct Question {
  std::string message;
  std::string detail;
  std::vector<std::string> buttons;  // "_" before the mnemonic's letter
  bool operator==(const Question&) const = default;
};

class Questions {
 public:
  // The index of the chosen button; the default one's when the question is dismissed otherwise.
  using Completion = std::function<void(std::size_t chosen)>;
  // Takes the question off the screen, if it is still there, as if it were dismissed.
  using Withdraw = std::function<void()>;

  virtual ~Questions() = default;
  // Asks modal to the window and returns at once; the completion runs later on the main thread,
  // exactly once.
  virtual Withdraw beginQuestion(Window& window, const Question& question,
                                 Completion completion) = 0;
};

}  // namespace quendrix::platform
