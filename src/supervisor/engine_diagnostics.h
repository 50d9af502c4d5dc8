#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quendrix::supervisor {

// How many of the engine's diagnostic lines the shell's log keeps in a minute, in either mode.
inline constexpr std::size_t diagnosticLinesPerMinute = 1000;

// The engine's diagnostic lines as the shell's log keeps them, for one of its streams: each
// line cut at 4 KiB, control characters and bytes of broken UTF-8 made harmless, empty lines
// left out, and at most `perMinute` lines in each minute; the first line beyond that is
// replaced by one note that lines are left out. One thread at a time.
class DiagnosticLines {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t lineLimit = 4096;
  static constexpr std::string_view leftOutNote = "(more lines left out for up to a minute)";

  explicit DiagnosticLines(std::size_t perMinute) : perMinute_(perMinute) {}

  // One whole line, without its line feed: what the log keeps of it, if anything.
  std::optional<std::string> line(std::string_view text, Clock::time_point now);
  // Output as it comes: each complete line goes through line(); the unfinished last one waits
  // for the rest, its first 4 KiB only. An empty chunk (the end) lets it go as it is.
  void feed(std::span<const std::byte> chunk, Clock::time_point now,
            const std::function<void(std::string)>& keep);

 private:
  std::size_t perMinute_;
  std::optional<Clock::time_point> windowStart_;
  std::size_t inWindow_ = 0;
  std::string pending_;
};

// One line as the log keeps it, whatever the count: cut at 4 KiB, control characters and
// bytes of broken UTF-8 made harmless.
std::string keptLine(std::string_view text);

// The text with the token of every engine address in it, and every occurrence of `token`
// (when not empty), replaced by "(token)": the log never holds the engine's access token.
std::string withoutToken(std::string_view text, std::string_view token);

}  // namespace quendrix::supervisor
