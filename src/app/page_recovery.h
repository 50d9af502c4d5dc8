#pragma once

#include <chrono>
#include <optional>

namespace quendrix::app {

// What the shell does when the page's web process ends unexpectedly. The first time it loads
// the page again by itself; a second crash within 30 s of that reload leaves the status page
// for the user's Reload, so that a page that crashes at once is not reloaded in a loop.
class PageRecovery {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds automaticReloadWindow{30};

  enum class Response { reload, keepStatusPage };

  Response crashed(Clock::time_point now);

 private:
  std::optional<Clock::time_point> lastReload_;
};

// How long a web process may hang before the user is asked whether to wait or reload, counted
// from when it is found unresponsive: by WebKit, which does so after about 3 s without an
// answer to some input (keys), or by the shell, when any input of the user has had no answer
// for as long.
inline constexpr std::chrono::milliseconds hangQuestionDelay{7000};
inline constexpr std::chrono::milliseconds inputAnswerLimit{3000};
// Waiting, the user is asked again when it still hangs this much later.
inline constexpr std::chrono::seconds hangQuestionAgain{10};

}  // namespace quendrix::app
