#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quendrix::supervisor {

// How many of the engine's diagnostic lines the shell's log keeps in a minute, in either mode
// and for both of its streams together.
inline constexpr std::size_t diagnosticLinesPerMinute = 1000;
// How many lines a minute one stream hands on at most, before the log's own rule: more than
// the log keeps, so that one stream alone is judged by the log's rule and counted there.
inline constexpr std::size_t streamLinesPerMinute = 2 * diagnosticLinesPerMinute;
// How long a line the log keeps of the engine's, in bytes.
inline constexpr std::size_t diagnosticLineLimit = 4096;

// The one line that tells how many lines the log left out: "N lines left out".
std::string leftOutLine(std::size_t count);

// What the log may show of one line of text from outside: the access token hidden wherever it
// stands (every engine address's fragment, and every run of the line in which each 8
// consecutive characters are also 8 consecutive characters of `token`, so a token cut or split
// by the engine is hidden too) before anything is cut; C0 and C1 control characters made
// spaces; the bytes above ASCII of a line that is not UTF-8 made "?"; then cut at `limit`
// bytes without splitting a character.
std::string sanitizeLine(std::string_view line, std::string_view token,
                         std::size_t limit = diagnosticLineLimit);

// At most `perMinute` lines in each minute, a minute beginning with the first line after the
// last one ended; the lines beyond are left out and counted. One thread at a time.
class LineRate {
 public:
  using Clock = std::chrono::steady_clock;
  explicit LineRate(std::size_t perMinute) : perMinute_(perMinute) {}

  // Whether a line that comes at `now` is kept; one that is not is counted as left out.
  bool admit(Clock::time_point now);
  // Lines left out elsewhere, told with this rule's own.
  void leftOut(std::size_t count) { leftOut_ += count; }
  // How many lines were left out, once the minute they were left out in is over (at once at
  // the `end`), and from then on none; zero while there is nothing to tell.
  std::size_t takeLeftOut(Clock::time_point now, bool end = false);

 private:
  std::size_t perMinute_;
  std::optional<Clock::time_point> minuteStart_;
  std::size_t inMinute_ = 0;
  std::size_t leftOut_ = 0;
};

// One item of a stream's diagnostics: `leftOut` lines were left out before it, and then the
// line, when there is one (at most `heldLimit` bytes of it, as the engine wrote it).
struct Diagnostic {
  std::size_t leftOut = 0;
  std::optional<std::string> line;
};

// The lines of both streams as they reach the log, on the one thread that writes them: the
// rule shared by both, `rate`, decides. `write` gets a leftOutLine() first when one is due (for
// lines left out here or on the streams), then the line when it is kept.
void admitDiagnostic(LineRate& rate, Diagnostic item, LineRate::Clock::time_point now,
                     const std::function<void(std::string)>& write);

// The engine's diagnostic lines as they come on one of its streams: framed into lines, empty
// ones left out, each line's first `heldLimit` bytes only (more than the log keeps, so that a
// token across the log's cut is still whole when it is hidden), and at most `perMinute` lines
// a minute (a bound on what is handed on; the rule of the log is admitDiagnostic()'s). Nothing
// is made harmless here: sanitizeLine() does that where the token is known.
// One thread at a time.
class DiagnosticLines {
 public:
  using Clock = LineRate::Clock;
  static constexpr std::size_t heldLimit = diagnosticLineLimit + 256;

  explicit DiagnosticLines(std::size_t perMinute) : rate_(perMinute) {}

  // One whole line, without its line feed.
  void line(std::string_view text, Clock::time_point now,
            const std::function<void(Diagnostic)>& keep);
  // Output as it comes: each complete line goes through line(); the unfinished last one waits
  // for the rest, its first bytes only. An empty chunk (the end) lets it go as it is, and
  // tells what was left out.
  void feed(std::span<const std::byte> chunk, Clock::time_point now,
            const std::function<void(Diagnostic)>& keep);

 private:
  LineRate rate_;
  std::string pending_;
};

}  // namespace quendrix::supervisor
