#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace quendrix::text {
namespace {

struct Utf8Case {
  const char* name;
  // A std::string rather than a C string, so the nul case keeps all three of its bytes.
  std::string bytes;
  bool valid;
  // GoogleTest finds this by argument-dependent lookup and prints the name in place of raw,
  // possibly malformed bytes.
  friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, TellsWellFormedFromMalformed) {
  const auto& param = GetParam();
  EXPECT_EQ(isValidUtf8(param.bytes), param.valid);
  // The same bytes after a run of ASCII go through the word-at-a-time path first.
  EXPECT_EQ(isValidUtf8(std::string(13, 'a') + param.bytes), param.valid);
  // Here a truncated sequence meets the letter a instead of the end of input, so a lead byte must
  // be refused for a wrong follower as well as for a missing one.
  EXPECT_EQ(isValidUtf8(param.bytes + std::string(13, 'a')), param.valid);
}

// The pairs sit right at the limits: ED 9F BF is U+D7FF and ED A0 80 the first surrogate, U+D800;
// F4 8F BF BF is U+10FFFF and F4 90 80 80 one past it. Overlong forms encode a value that fits
// fewer bytes, as C0 AF does for the slash, 2F. The names become part of the test names, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8Test,
                         ::testing::Values(Utf8Case{"empty", "", true},
                                           Utf8Case{"ascii", "QXKC {}", true},
                                           Utf8Case{"nul", std::string("a\0b", 3), true},
                                           Utf8Case{"twoBytes", "\xC3\xA9", true},
                                           Utf8Case{"threeBytes", "\xE2\x80\xA6", true},
                                           Utf8Case{"fourBytes", "\xF0\x9F\x94\x91", true},
                                           Utf8Case{"highestCodePoint", "\xF4\x8F\xBF\xBF", true},
                                           Utf8Case{"lastBeforeSurrogates", "\xED\x9F\xBF", true},
                                           Utf8Case{"firstAfterSurrogates", "\xEE\x80\x80", true},
                                           Utf8Case{"loneContinuation", "\x80", false},
                                           Utf8Case{"byteFF", "\xFF", false},
                                           Utf8Case{"overlongSlash", "\xC0\xAF", false},
                                           Utf8Case{"overlongC1", "\xC1\xBF", false},
                                           Utf8Case{"overlongThree", "\xE0\x9F\xBF", false},
                                           Utf8Case{"overlongFour", "\xF0\x8F\xBF\xBF", false},
                                           Utf8Case{"surrogate", "\xED\xA0\x80", false},
                                           Utf8Case{"pastHighest", "\xF4\x90\x80\x80", false},
                                           Utf8Case{"leadF5", "\xF5\x80\x80\x80", false},
                                           Utf8Case{"truncatedTwo", "\xC3", false},
                                           Utf8Case{"truncatedFour", "\xF0\x9F\x94", false},
                                           Utf8Case{"badThirdByte", "\xE2\x80\x41", false},
                                           Utf8Case{"badFourthByte", "\xF0\x9F\x94\x41", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One step through the text: the length of the character it starts with, 0 where none starts.
TEST(Utf8Step, MeasuresTheCharacterAtTheStart) {
  static const struct {
    std::string text;
    std::size_t length;
  } cases[] = {
      {"", 0},
      {"a\xC3\xA9", 1},
      {std::string("\0x", 2), 1},
      {"\xC3\xA9"
       "a",
       2},
      {"\xE2\x80\xA6", 3},
      {"\xF0\x9F\x94\x91"
       "z",
       4},
      {"\xF4\x8F\xBF\xBF", 4},
      {"\x80", 0},      // a continuation byte starts nothing
      {"\xFF", 0},      // nor does a byte that is never in UTF-8
      {"\xC0\xAF", 0},  // overlong
      {"\xE0\x9F\xBF", 0},
      {"\xED\xA0\x80", 0},  // surrogate
      {"\xF4\x90\x80\x80", 0},
      {"\xF5\x80\x80\x80", 0},
      {"\xF0\x9F\x94", 0},  // truncated
      {"\xE2\x80\x41", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(characterLength(c.text), c.length) << ::testing::PrintToString(c.text);
  }
}

// A cut at a byte limit never splits a character: it moves back to where the character begins.
TEST(Utf8Cut, NeverSplitsACharacter) {
  static const struct {
    std::string text;
    std::size_t limit;
    std::string kept;
  } cases[] = {
      {"abc", 5, "abc"},
      {"abc", 3, "abc"},
      {"abc", 2, "ab"},
      {"abc", 0, ""},
      {"a\xC3\xA9", 2, "a"},
      {"a\xC3\xA9", 3, "a\xC3\xA9"},
      {"\xE2\x80\xA6\xE2\x80\xA6", 5, "\xE2\x80\xA6"},
      {"\xF0\x9F\x94\x91", 3, ""},
      // Stray continuation bytes count with the byte before them.
      {"ab\x80\x80\x80", 3, "a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cutUtf8(c.text, c.limit), c.kept)
        << ::testing::PrintToString(c.text) << " at " << c.limit;
  }
}

}  // namespace
}  // namespace quendrix::text
