#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quendrix::keychain {

// The answer to one request; "ok" stays false unless the operation sets it.
struct Reply {
  std::int64_t id = 0;
  bool ok = false;
  std::optional<std::string> value;  // UTF-8 text, only for a "get" that found the account
};

// The reply as compact JSON followed by one line feed, ready for a single write.
std::string replyLine(const Reply& reply);

}  // namespace quendrix::keychain
