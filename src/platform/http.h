#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quendrix::platform {

inline constexpr std::chrono::seconds requestTimeout{60};

struct HttpRequest {
  std::string url;
  std::string method = "GET";
  std::vector<std::pair<std::string, std::string>> headers;  // in the order they are set
  std::optional<std::string> body;
  std::chrono::seconds timeout = requestTimeout;

  bool operator==(const HttpRequest&) const = default;
};

// Sends requests whose answers nobody reads, under the protocol's own caching rules. The completion
// runs exactly once, on a queue of the session's choosing, after success, failure or timeout alike.
class HttpSession {
 public:
  virtual ~HttpSession() = default;
  virtual void send(HttpRequest request, std::function<void()> completion) = 0;
};

}  // namespace quendrix::platform
