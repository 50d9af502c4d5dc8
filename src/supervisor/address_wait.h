#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quendrix::supervisor {

// How long the engine may go without printing its address before the log says so. The starting
// page waits on all the same.
inline constexpr std::chrono::seconds addressWaitLimit{15};

// Whether a line of the engine's output looks like it meant to give an address: it holds
// "http://" or "https://", in any case.
bool looksLikeAddress(std::string_view line);

// The line as the log may quote it: the fragment of every web address in it (up to the next
// space, control character, quotation mark or angle bracket) replaced by "(token)", then cut and
// made harmless as the engine's diagnostic lines are.
std::string quotedLine(std::string_view line);

// What the log says when no address came in time, with the quote of the last line that looked
// like one, if any.
std::string noAddressMessage(std::optional<std::string_view> quote);

// Watches the engine's output before its address for the last line that looks like an address
// and holds none the scanner takes. Lines count as they end, and the unfinished last one as it
// stands, so that an engine that prints without a line end is quoted too; only the first 4 KiB of a
// line are looked at, which is all a quote keeps. One thread at a time.
class AddressLikeLines {
 public:
  // How many quotes one output gives at most, so that an engine that floods its output with
  // such lines costs a bounded amount.
  static constexpr std::size_t quoteLimit = 1000;

  // The next chunk of output: the quote of the last line that looks like an address when it
  // differs from the one given before.
  std::optional<std::string> feed(std::span<const std::byte> chunk);

 private:
  std::string line_;  // the first 4 KiB of the line not ended yet
  std::string quoted_;
  std::size_t given_ = 0;
};

}  // namespace quendrix::supervisor
