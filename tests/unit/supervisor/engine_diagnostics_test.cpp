#include "supervisor/engine_diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendrix::supervisor {
namespace {

using namespace std::chrono_literals;
using Clock = DiagnosticLines::Clock;

constexpr std::string_view token = "0123456789abcdef0123456789fedcba";

// The span refers to the caller's text without copying it; a temporary string lasts until the end
// of the call it is passed to, which is long enough for feed.
std::span<const std::byte> bytes(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

// Whether any 8 consecutive characters of the token are in the text.
bool showsPartOfToken(std::string_view text) {
  for (std::size_t at = 0; at + 8 <= token.size(); ++at) {
    if (text.find(token.substr(at, 8)) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

TEST(SanitizeLine, TheLogShowsAHarmlessLineWithoutTheToken) {
  struct Case {
    std::string line;
    std::string kept;
  };
  const std::string tokenText(token);
  // A character across the cut is left out whole.
  const std::string acrossTheCut = std::string(4095, 'y') + "\xC3\xA9z";
  const Case cases[] = {
      {"boom", "boom"},
      {"a\x1b[31mred\x07", "a [31mred "},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"bad \xFF\xC3 bytes", "bad ?? bytes"},
      // C1 controls: CSI, OSC, NEL; a lone C1 byte is not UTF-8.
      {"a\xC2\x9B"
       "31mred",
       "a 31mred"},
      {"\xC2\x9D"
       "0;title\xC2\x9C",
       " 0;title "},
      {"one\xC2\x85two \xC2\xA0", "one two \xC2\xA0"},
      {"raw \x9B"
       "31m",
       "raw ?31m"},
      {std::string(5000, 'x'), std::string(4096, 'x')},
      {acrossTheCut, std::string(4095, 'y')},
      // The token is hidden before the cut, wherever it stands.
      {std::string(4084, 'x') + tokenText, std::string(4084, 'x') + "(token)"},
      {"token=" + tokenText + ", again " + tokenText, "token=(token), again (token)"},
      {"at http://127.0.0.1:5/#c0ffee42 now", "at http://127.0.0.1:5/#(token) now"},
      // A port that is no address still shows where a token stands.
      {"at http://127.0.0.1:111159/#c0ffee42", "at http://127.0.0.1:111159/#(token)"},
      {"a http://127.0.0.1:5/#aa b http://127.0.0.1:6/#bb",
       "a http://127.0.0.1:5/#(token) b http://127.0.0.1:6/#(token)"},
      // Parts of it: cut by the engine, split over two lines, broken by a control character.
      {"listening on #" + tokenText.substr(0, 20), "listening on #(token)"},
      {tokenText.substr(20) + " rest", "(token) rest"},
      {tokenText.substr(0, 10) + "\x1b" + tokenText.substr(10), "(token) (token)"},
      // Fewer than 8 of its characters, and other hexadecimal text, stay.
      {"id " + tokenText.substr(0, 7) + " c0ffee", "id " + tokenText.substr(0, 7) + " c0ffee"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sanitizeLine(c.line, token), c.kept) << c.line.substr(0, 40);
  }
}

TEST(SanitizeLine, NoCutEverShowsPartOfTheToken) {
  // The token at every place across the log's cut, and at the end of what a stream holds.
  for (std::size_t before = 4060; before <= 4100; ++before) {
    const std::string line = std::string(before, 'x') + std::string(token) + " tail";
    const std::string kept = sanitizeLine(line, token);
    EXPECT_FALSE(showsPartOfToken(kept)) << before;
    EXPECT_LE(kept.size(), diagnosticLineLimit);
  }
  for (std::size_t before = DiagnosticLines::heldLimit - 40; before <= DiagnosticLines::heldLimit;
       ++before) {
    DiagnosticLines lines(10);
    std::vector<std::string> held;
    lines.line(std::string(before, 'x') + std::string(token), Clock::time_point{},
               [&](Diagnostic item) { held.push_back(*item.line); });
    ASSERT_EQ(held.size(), 1u);
    EXPECT_FALSE(showsPartOfToken(sanitizeLine(held[0], token))) << before;
  }
}

// The streams' lines through the log's one rule, as the log writes them.
struct Log {
  LineRate rate{diagnosticLinesPerMinute};
  std::vector<std::string> written;
  void take(Diagnostic item, Clock::time_point now) {
    admitDiagnostic(rate, std::move(item), now,
                    [&](std::string line) { written.push_back(std::move(line)); });
  }
  void end(Clock::time_point now) {
    if (const std::size_t leftOut = rate.takeLeftOut(now, true)) {
      written.push_back(leftOutLine(leftOut));
    }
  }
};

TEST(DiagnosticRate, AThousandLinesAMinuteForBothStreamsAndOneLineSaysHowManyWereLeftOut) {
  struct Case {
    const char* name;
    std::size_t output;  // lines of each stream in the first second
    std::size_t error;
    std::size_t kept;
    std::string leftOut;
  };
  const Case cases[] = {
      {"a burst of 1,500 at start", 1500, 0, 1000, "500 lines left out"},
      {"both streams", 800, 800, 1000, "600 lines left out"},
      {"one over", 1001, 0, 1000, "1 line left out"},
      {"within the rate", 600, 400, 1000, ""},
      {"one stream beyond its own bound", 5000, 0, 1000, "4000 lines left out"},
  };
  for (const Case& c : cases) {
    const Clock::time_point start{};
    Log log;
    DiagnosticLines output(streamLinesPerMinute);
    DiagnosticLines error(streamLinesPerMinute);
    Clock::time_point now = start + 1s;
    const auto keep = [&](Diagnostic item) { log.take(std::move(item), now); };
    for (std::size_t i = 0; i < std::max(c.output, c.error); ++i) {
      if (i < c.output) {
        output.line("out " + std::to_string(i), now, keep);
      }
      if (i < c.error) {
        error.line("err " + std::to_string(i), now, keep);
      }
    }
    EXPECT_EQ(log.written.size(), c.kept) << c.name;
    if (c.output > 0) {
      EXPECT_EQ(log.written.front(), "out 0") << c.name;
    }
    // A minute later the next line comes after the count; so does the end of a stream.
    now = start + 61s;
    output.line("later", now, keep);
    output.feed({}, now, keep);
    log.end(now);
    std::vector<std::string> tail(log.written.begin() + static_cast<std::ptrdiff_t>(c.kept),
                                  log.written.end());
    std::vector<std::string> expected;
    if (!c.leftOut.empty()) {
      expected.push_back(c.leftOut);
    }
    expected.push_back("later");
    EXPECT_EQ(tail, expected) << c.name;
  }
}

TEST(DiagnosticRate, LinesLeftOutAreToldAtTheEndOfTheMinuteOrOfTheStream) {
  LineRate rate(2);
  const Clock::time_point start{};
  EXPECT_TRUE(rate.admit(start));
  EXPECT_TRUE(rate.admit(start + 1s));
  EXPECT_FALSE(rate.admit(start + 2s));
  EXPECT_EQ(rate.takeLeftOut(start + 59s), 0u) << "told before the minute is over";
  EXPECT_EQ(rate.takeLeftOut(start + 60s), 1u);
  EXPECT_EQ(rate.takeLeftOut(start + 60s), 0u) << "told twice";

  DiagnosticLines lines(1);
  std::vector<Diagnostic> items;
  const auto keep = [&](Diagnostic item) { items.push_back(std::move(item)); };
  lines.feed(bytes("one\ntwo\nthree\n"), start, keep);
  lines.feed({}, start + 1s, keep);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].line, "one");
  EXPECT_EQ(items[1].leftOut, 2u);
  EXPECT_EQ(items[1].line, std::nullopt);
}

TEST(DiagnosticLines, OutputIsFramedIntoLinesAcrossReads) {
  DiagnosticLines lines(100);
  std::vector<std::string> kept;
  const auto keep = [&](Diagnostic item) {
    ASSERT_TRUE(item.line);
    kept.push_back(std::move(*item.line));
  };
  lines.feed(bytes("one\ntw"), Clock::time_point{}, keep);
  lines.feed(bytes("o\n\n  \t\nthr"), Clock::time_point{}, keep);
  lines.feed(bytes(std::string(10000, 'e')), Clock::time_point{}, keep);
  lines.feed(bytes("e\nfour\r\nfi"), Clock::time_point{}, keep);
  lines.feed(bytes(std::string(token.substr(0, 16))), Clock::time_point{}, keep);
  lines.feed(bytes(std::string(token.substr(16)) + "ve"), Clock::time_point{}, keep);
  lines.feed({}, Clock::time_point{}, keep);
  ASSERT_EQ(kept.size(), 5u);
  EXPECT_EQ(kept[0], "one");
  EXPECT_EQ(kept[1], "two");
  EXPECT_EQ(kept[2], "thr" + std::string(DiagnosticLines::heldLimit - 3, 'e'));
  EXPECT_EQ(kept[3], "four");
  // A token across two reads is whole in its line.
  EXPECT_EQ(sanitizeLine(kept[4], token), "fi(token)ve");
}

}  // namespace
}  // namespace quendrix::supervisor
