#include "supervisor/engine_diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendrix::supervisor {
namespace {

using namespace std::chrono_literals;
using Clock = DiagnosticLines::Clock;

std::span<const std::byte> bytes(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

TEST(DiagnosticLines, LinesAreCutMadeHarmlessAndEmptyOnesLeftOut) {
  struct Case {
    std::string line;
    std::optional<std::string> kept;
  };
  const std::string longLine(5000, 'x');
  // A character across the cut is left out whole.
  const std::string acrossTheCut = std::string(4095, 'y') + "\xC3\xA9z";
  const Case cases[] = {
      {"boom", "boom"},
      {"boom\r", "boom"},
      {"", std::nullopt},
      {"  \t", std::nullopt},
      {"a\x1b[31mred\x07", "a [31mred "},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"bad \xFF\xC3 bytes", "bad ?? bytes"},
      {longLine, std::string(4096, 'x')},
      {acrossTheCut, std::string(4095, 'y')},
  };
  for (const Case& c : cases) {
    DiagnosticLines lines(10);
    EXPECT_EQ(lines.line(c.line, Clock::time_point{}), c.kept) << c.line.substr(0, 20);
  }
}

TEST(DiagnosticLines, AtMostTheBudgetEachMinuteThenOneNote) {
  DiagnosticLines lines(3);
  const Clock::time_point start{};
  std::vector<std::string> kept;
  for (int i = 0; i < 10; ++i) {
    if (auto line = lines.line("line " + std::to_string(i), start + std::chrono::seconds(i))) {
      kept.push_back(*line);
    }
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"line 0", "line 1", "line 2",
                                            std::string(DiagnosticLines::leftOutNote)}));
  EXPECT_EQ(lines.line("later", start + 60s), "later");
}

TEST(DiagnosticLines, OutputIsFramedIntoLinesAcrossReads) {
  DiagnosticLines lines(100);
  std::vector<std::string> kept;
  const auto keep = [&](std::string line) { kept.push_back(std::move(line)); };
  lines.feed(bytes("one\ntw"), Clock::time_point{}, keep);
  lines.feed(bytes("o\n\nthr"), Clock::time_point{}, keep);
  lines.feed(bytes(std::string(10000, 'e')), Clock::time_point{}, keep);
  lines.feed(bytes("e\nfour"), Clock::time_point{}, keep);
  lines.feed({}, Clock::time_point{}, keep);
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_EQ(kept[0], "one");
  EXPECT_EQ(kept[1], "two");
  EXPECT_EQ(kept[2], "thr" + std::string(4093, 'e'));
  EXPECT_EQ(kept[3], "four");
}

TEST(DiagnosticLines, TheTokenNeverStays) {
  struct Case {
    std::string text;
    std::string token;
    std::string out;
  };
  const Case cases[] = {
      {"at http://127.0.0.1:5/#c0ffee42 now", "", "at http://127.0.0.1:5/#(token) now"},
      {"a http://127.0.0.1:5/#aa b http://127.0.0.1:6/#bb", "",
       "a http://127.0.0.1:5/#(token) b http://127.0.0.1:6/#(token)"},
      // A port that is no address still shows where a token stands.
      {"at http://127.0.0.1:111159/#c0ffee42", "", "at http://127.0.0.1:111159/#(token)"},
      {"token=c0ffee42, again c0ffee42", "c0ffee42", "token=(token), again (token)"},
      {"nothing here", "c0ffee42", "nothing here"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withoutToken(c.text, c.token), c.out) << c.text;
  }
}

}  // namespace
}  // namespace quendrix::supervisor
