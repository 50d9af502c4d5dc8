#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/notifications.h"
#include "platform/question.h"

namespace quendrix::testing {

// Notifications as they were sent and withdrawn.
class FakeNotifier final : public platform::Notifier {
 public:
  void send(const platform::Notification& notification) override { sent.push_back(notification); }
  void withdraw(const std::string& id) override { withdrawn.push_back(id); }
  std::optional<bool> bodyMarkup() const override { return markup; }

  std::optional<bool> markup = false;
  std::vector<platform::Notification> sent;
  std::vector<std::string> withdrawn;
};

// Questions asked, each with its completion for the test to answer.
class FakeQuestions final : public platform::Questions {
 public:
  Withdraw beginQuestion(platform::Window&, const platform::Question& question,
                         Completion completion) override {
    asked.push_back(question);
    completions.push_back(std::move(completion));
    return [this, index = asked.size() - 1] { withdrawn.push_back(index); };
  }

  std::vector<platform::Question> asked;
  std::vector<Completion> completions;
  std::vector<std::size_t> withdrawn;  // the index of each question withdrawn
};

}  // namespace quendrix::testing
