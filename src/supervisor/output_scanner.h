#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <boost/url/url.hpp>

namespace quendrix::supervisor {

// The leftmost match of http://127\.0\.0\.1:[0-9]+/#[0-9a-f]+ in the text, repetitions greedy,
// whose port is 1 to 65535 without a leading zero; a match with another port is no address and
// the search goes on after it. One pass over the text.
std::optional<std::string_view> findEngineAddress(std::string_view text);

// The same search with any port: text shaped like the address, whose token the log hides too.
std::optional<std::string_view> findAddressShape(std::string_view text);

// Watches the engine's standard output for the address of its interface. The unfinished last
// line of a read is carried into the next (its last 64 KiB at most), so an address cut by a
// read is still found whole; a match that reaches the end of what has been read waits for the
// next byte or the end of the output (an empty chunk), since its token may go on. At most one
// address is ever returned; after that every chunk is dropped unread. One thread at a time.
class OutputScanner {
 public:
  static constexpr std::size_t carryLimit = 64 * 1024;

  std::optional<boost::urls::url> scan(std::span<const std::byte> chunk);
  bool found() const { return found_; }

 private:
  std::optional<boost::urls::url> take(std::string_view match);

  bool found_ = false;
  std::string carry_;  // the text after the last line end read so far
};

}  // namespace quendrix::supervisor
