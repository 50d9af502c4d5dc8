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
// from when WebKit reports it unresponsive (which it does after about 3 s without an answer).
inline constexpr std::chrono::milliseconds hangQuestionDelay{7000};

}  // namespace quendrix::app
