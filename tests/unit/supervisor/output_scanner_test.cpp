/*
 * Tests how the engine's address is found in its output, first in one piece of text with
 * findEngineAddress, then over a series of reads with OutputScanner. The scanner carries the
 * unfinished end of a read into the next one, so an address may be cut anywhere. It gives out one
 * address, after which found() is true and later reads yield nothing, so each case needs a new
 * scanner.
 */
#include "supervisor/output_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendrix::supervisor {
namespace {

// The span borrows the text, so the text has to live until the call that takes the span returns.
std::span<const std::byte> bytes(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

TEST(EngineAddress, Pattern) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> match;
  };
  // A match is the exact prefix, a port from 1 to 65535 without a leading zero, then /# and at
  // least one lowercase hexadecimal digit. The token stops at the first other character, so
  // #abCdef gives #ab and #Cdef gives nothing. After a near match the search must resume early
  // enough to see a prefix that starts inside the failed text, as in the cases with two prefixes
  // in a row. The port of twenty nines exceeds 64 bits and must be refused, not wrapped into
  // range.
  const Case cases[] = {
      {"Listening on http://127.0.0.1:4567/#0a1b2c please\n", "http://127.0.0.1:4567/#0a1b2c"},
      {"http://127.0.0.1:1/#f", "http://127.0.0.1:1/#f"},
      {"a http://127.0.0.1:1/#aa b http://127.0.0.1:2/#bb", "http://127.0.0.1:1/#aa"},
      {"http://127.0.0.1:80/#abCdef", "http://127.0.0.1:80/#ab"},
      {"http://127.0.0.1:80/#Cdef", std::nullopt},
      {"http://127.0.0.1:80/#Cd http://127.0.0.1:81/#cd", "http://127.0.0.1:81/#cd"},
      {"http://127.0.0.1:http://127.0.0.1:80/#ab", "http://127.0.0.1:80/#ab"},
      {"http://127.0.0.1:80/http://127.0.0.1:81/#ab", "http://127.0.0.1:81/#ab"},
      {"http://127.0.0.1:80/#http://127.0.0.1:81/#ab", "http://127.0.0.1:81/#ab"},
      {"hhttp://127.0.0.1:9/#1", "http://127.0.0.1:9/#1"},
      {"http://127.0.0.1:/#ab", std::nullopt},
      {"http://127.0.0.1:80#ab", std::nullopt},
      {"http://127.0.0.1:80/ab", std::nullopt},
      {"http://127.0.0.1:80/#", std::nullopt},
      {"http://localhost:80/#ab", std::nullopt},
      {"http://127.0.0.2:80/#ab", std::nullopt},
      {"http://0.0.0.0:80/#ab", std::nullopt},
      {"https://127.0.0.1:80/#ab", std::nullopt},
      {"HTTP://127.0.0.1:80/#ab", std::nullopt},
      {"http://127.0.0.1:80/x#ab", std::nullopt},
      // A port the web engine cannot connect to is no address; the search goes on.
      {"http://127.0.0.1:65535/#ab", "http://127.0.0.1:65535/#ab"},
      {"http://127.0.0.1:65536/#ab", std::nullopt},
      {"http://127.0.0.1:111159/#ab", std::nullopt},
      {"http://127.0.0.1:99999999999999999999/#ab", std::nullopt},
      {"http://127.0.0.1:0/#ab", std::nullopt},
      // Kept as written and compared with the page's own address, which has no leading zero.
      {"http://127.0.0.1:0080/#ab", std::nullopt},
      {"http://127.0.0.1:111159/#ab http://127.0.0.1:4567/#cd", "http://127.0.0.1:4567/#cd"},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findEngineAddress(c.text), c.match) << c.text;
  }
}

TEST(EngineAddress, StaysLinearOnRepeatedNearMatches) {
  std::string text;
  // Each copy is a prefix with ten port digits, 27 characters, so the text reaches 540,000. A
  // search that read on to the end from each prefix would take time that grows with the square of
  // that.
  for (int i = 0; i < 20000; ++i) {
    text += "http://127.0.0.1:1111111111";
  }
  EXPECT_EQ(findEngineAddress(text), std::nullopt);
  text += "/#abc";
  EXPECT_EQ(findEngineAddress(text), std::nullopt);  // a port out of range
  text += "http://127.0.0.1:11111/#abc";
  EXPECT_EQ(findEngineAddress(text).value().substr(0, 17), "http://127.0.0.1:");
  // The prefix has 17 characters, the port 11111 has 5 and /#abc has 5.
  EXPECT_EQ(findEngineAddress(text).value().size(), 17u + 5 + 5);
}

TEST(OutputScanner, Reads) {
  struct Case {
    const char* name;
    std::vector<std::string_view> reads;
    std::vector<std::string> found;
  };
  // Both strings are named locals because the cases hold only views of them. The first has a byte
  // that is never valid and three characters that break off early, all of which the scanner must
  // pass over.
  const std::string invalidBefore = "\xFF\xC3(\xE2\x82 \xF0\x9F http://127.0.0.1:5/#ab\n";
  const std::string splitCharacter = "\xE2\x80";
  // There is one expected result for each read, empty for none. With 6553 and then 6 the port
  // becomes 65536 and is refused, yet the scanner goes on and takes 65535 from the next pair. An
  // empty read is the end of the output and releases a token that was waiting for more, but an
  // address in a later read is still found. A line feed ends what is carried, so #abc on the next
  // line completes nothing.
  const Case cases[] = {
      {"one read", {"up: http://127.0.0.1:5/#abc\n"}, {"http://127.0.0.1:5/#abc"}},
      {"later read ignored",
       {"http://127.0.0.1:5/#aa\n", "http://127.0.0.1:6/#bb\n"},
       {"http://127.0.0.1:5/#aa", ""}},
      {"found after other output",
       {"booting\n", "", "http://127.0.0.1:5/#aa\n"},
       {"", "", "http://127.0.0.1:5/#aa"}},
      {"split before the token",
       {"http://127.0.0.1:5/", "#abc\n"},
       {"", "http://127.0.0.1:5/#abc"}},
      {"split in the port", {"http://127.0.0.1:5", "5/#abc\n"}, {"", "http://127.0.0.1:55/#abc"}},
      {"split in a port out of range",
       {"http://127.0.0.1:6553", "6/#abc\nhttp://127.0.0.1:6553", "5/#abc\n"},
       {"", "", "http://127.0.0.1:65535/#abc"}},
      {"split in the prefix", {"http://127.0", ".0.1:5/#abc\n"}, {"", "http://127.0.0.1:5/#abc"}},
      {"split over three reads",
       {"log\nhttp://12", "7.0.0.1:5/#a", "b\n"},
       {"", "", "http://127.0.0.1:5/#ab"}},
      // A token that reaches the end of a read may go on: it waits for the next byte.
      {"split in the token", {"http://127.0.0.1:5/#ab", "cd\n"}, {"", "http://127.0.0.1:5/#abcd"}},
      {"token ends at the end of the output",
       {"http://127.0.0.1:5/#ab", ""},
       {"", "http://127.0.0.1:5/#ab"}},
      {"token ends with the next read",
       {"http://127.0.0.1:5/#ab", "X"},
       {"", "http://127.0.0.1:5/#ab"}},
      {"a finished line is not carried", {"http://127.0.0.1:5/\n", "#abc\n"}, {"", ""}},
      {"invalid UTF-8 first", {invalidBefore}, {"http://127.0.0.1:5/#ab"}},
      {"invalid byte inside", {"http://127.0.0.1:5\xFF/#ab\n"}, {""}},
      {"character split over reads",
       {splitCharacter, "\xA6http://127.0.0.1:5/#ab\n"},
       {"", "http://127.0.0.1:5/#ab"}},
      {"end of file", {"", ""}, {"", ""}},
  };
  for (const auto& c : cases) {
    OutputScanner scanner;
    std::vector<std::string> found;
    for (auto read : c.reads) {
      auto url = scanner.scan(bytes(read));
      found.push_back(url ? std::string(url->buffer()) : "");
    }
    EXPECT_EQ(found, c.found) << c.name;
  }
}

TEST(OutputScanner, FoundIsSetOnceAnAddressIsTaken) {
  OutputScanner scanner;
  EXPECT_FALSE(scanner.found());
  // This text has no line feed, so it may still be carried when the address arrives directly
  // behind it.
  EXPECT_FALSE(scanner.scan(bytes("nothing here")));
  EXPECT_FALSE(scanner.found());
  auto url = scanner.scan(bytes("http://127.0.0.1:4000/#beef\n"));
  ASSERT_TRUE(url);
  EXPECT_TRUE(scanner.found());
  EXPECT_EQ(url->host(), "127.0.0.1");
  EXPECT_EQ(url->port(), "4000");
  EXPECT_EQ(url->path(), "/");
  EXPECT_EQ(url->fragment(), "beef");
}

// An address after more log than one read of a full pipe holds, cut anywhere, is found; a line
// longer than the carry keeps only its end.
TEST(OutputScanner, LongLogThenAddress) {
  std::string log;
  while (log.size() < 65000) {
    log += "GET /assets/some/long/path.js 200 1.2ms\n";
  }
  const std::string stream = log + "ready at http://127.0.0.1:41234/#00ff00ff\n";
  // The log is 65000 bytes in lines of 40, so the first cut falls between two lines. The second
  // leaves 20 bytes and splits the host after 127.0., the third leaves 5 and splits the token
  // after 00ff. There the first read already holds a well-formed address, which must wait.
  for (const std::size_t cut : {std::size_t(40000), stream.size() - 20, stream.size() - 5}) {
    OutputScanner scanner;
    EXPECT_FALSE(scanner.scan(bytes(std::string_view(stream).substr(0, cut))));
    auto url = scanner.scan(bytes(std::string_view(stream).substr(cut)));
    ASSERT_TRUE(url) << cut;
    EXPECT_EQ(url->buffer(), "http://127.0.0.1:41234/#00ff00ff");
  }

  OutputScanner scanner;
  // Six times the carry limit arrives without a line feed, so the start of the line has to be
  // dropped, and the address after it is still found.
  const std::string endless(3 * OutputScanner::carryLimit, 'x');
  EXPECT_FALSE(scanner.scan(bytes(endless)));
  EXPECT_FALSE(scanner.scan(bytes(endless)));
  auto url = scanner.scan(bytes(" http://127.0.0.1:7/#1\n"));
  ASSERT_TRUE(url);
  EXPECT_EQ(url->buffer(), "http://127.0.0.1:7/#1");
}

}  // namespace
}  // namespace quendrix::supervisor
