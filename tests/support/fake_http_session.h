#pragma once

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/http.h"
#include "tests/support/journal.h"

namespace quendrix::testing {

// Keeps every request until the test finishes it. The completion carries no outcome, as the
// shell reads none: a failed request and a successful one end the same way. Finishing runs the
// completion on a thread of its own, as a real session's queue would.
class FakeHttpSession final : public platform::HttpSession {
 public:
  enum class Outcome { success, failure };

  struct Sent {
    platform::HttpRequest request;
    std::function<void()> completion;
    bool finished = false;
  };

  explicit FakeHttpSession(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}

  void send(platform::HttpRequest request, std::function<void()> completion) override {
    journal_->record("http.send " + request.url);
    sent.push_back({std::move(request), std::move(completion)});
  }

  void finish(std::size_t index, Outcome outcome = Outcome::success) {
    auto& request = sent.at(index);
    request.finished = true;
    journal_->record(outcome == Outcome::success ? "http.succeeded" : "http.failed");
    std::thread queue(std::move(request.completion));
    queue.join();
  }

  std::vector<Sent> sent;

 private:
  std::shared_ptr<Journal> journal_;
};

}  // namespace quendrix::testing
