#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

// The most bytes held without a line feed; a build may lower it (fuzzing), never per call.
#ifndef QUENDRIX_KEYCHAIN_BUFFER_LIMIT
#define QUENDRIX_KEYCHAIN_BUFFER_LIMIT 4000000
#endif

namespace quendrix::keychain {

inline constexpr std::size_t bufferLimit = QUENDRIX_KEYCHAIN_BUFFER_LIMIT;

// Cuts a byte stream into lines at line feeds. Bytes after the last line feed wait for the next
// chunk. A chunk that would bring the waiting bytes past the limit empties the buffer instead:
// every byte of it is dropped, complete lines included, so that a peer that never ends its
// line cannot make the buffer grow without bound.
class LineFramer {
 public:
  explicit LineFramer(std::size_t limit = bufferLimit) : limit_(limit) {}

  // Calls onLine(std::string_view) with each complete line, without its line feed, in order.
  template <class OnLine>
  void feed(std::span<const std::byte> chunk, OnLine&& onLine);

  std::size_t buffered() const { return pending_.size(); }

 private:
  std::string pending_;  // never longer than limit_
  std::size_t limit_;
};

template <class OnLine>
void LineFramer::feed(std::span<const std::byte> chunk, OnLine&& onLine) {
  if (chunk.size() > limit_ - pending_.size()) {
    pending_.clear();
    return;
  }
  const char* cursor = reinterpret_cast<const char*>(chunk.data());
  const char* const end = cursor + chunk.size();
  if (!pending_.empty()) {
    const auto* lineFeed = static_cast<const char*>(std::memchr(cursor, '\n', chunk.size()));
    if (lineFeed == nullptr) {
      pending_.append(cursor, chunk.size());
      return;
    }
    pending_.append(cursor, lineFeed);
    std::string line;
    line.swap(pending_);
    onLine(std::string_view(line));
    cursor = lineFeed + 1;
  }
  // Lines wholly inside the chunk are handed over in place, without a copy.
  while (cursor < end) {
    const auto* lineFeed =
        static_cast<const char*>(std::memchr(cursor, '\n', size_t(end - cursor)));
    if (lineFeed == nullptr) {
      break;
    }
    onLine(std::string_view(cursor, size_t(lineFeed - cursor)));
    cursor = lineFeed + 1;
  }
  pending_.append(cursor, end);
}

}  // namespace quendrix::keychain
