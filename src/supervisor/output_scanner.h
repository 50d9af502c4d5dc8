#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include <boost/url/url.hpp>

namespace quendrix::supervisor {

// The leftmost match of http://127\.0\.0\.1:[0-9]+/#[0-9a-f]+ in the text, repetitions greedy.
// One pass over the text.
std::optional<std::string_view> findEngineAddress(std::string_view text);

// Watches the engine's standard output for the address of its interface. Each chunk is searched
// on its own, as bytes: nothing is carried from one chunk to the next, so an address split over
// two chunks is never found. At most one address is ever returned; after that every chunk is
// dropped unread. One thread at a time.
class OutputScanner {
 public:
  std::optional<boost::urls::url> scan(std::span<const std::byte> chunk);
  bool found() const { return found_; }

 private:
  bool found_ = false;
};

}  // namespace quendrix::supervisor
