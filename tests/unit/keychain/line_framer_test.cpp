#include "keychain/line_framer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendrix::keychain {
namespace {

std::vector<std::string> feedAll(LineFramer& framer, const std::vector<std::string>& chunks) {
  std::vector<std::string> lines;
  for (const auto& chunk : chunks) {
    framer.feed(std::as_bytes(std::span(chunk.data(), chunk.size())),
                [&](std::string_view line) { lines.emplace_back(line); });
  }
  return lines;
}

TEST(LineFramerTest, CutsLinesAtLineFeedsAcrossChunks) {
  struct Case {
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
    std::size_t buffered;
  };
  const Case cases[] = {
      {{"one\n"}, {"one"}, 0},
      {{"one\ntwo\n"}, {"one", "two"}, 0},
      {{"on", "e\n"}, {"one"}, 0},
      {{"o", "n", "e", "\ntw", "o\n"}, {"one", "two"}, 0},
      {{"one\r\n"}, {"one\r"}, 0},
      {{"\n\n"}, {"", ""}, 0},
      {{"one\ntw"}, {"one"}, 2},
      {{"partial"}, {}, 7},
      {{""}, {}, 0},
      {{"a", ""}, {}, 1},
  };
  for (const auto& c : cases) {
    LineFramer framer;
    EXPECT_EQ(feedAll(framer, c.chunks), c.lines) << ::testing::PrintToString(c.chunks);
    EXPECT_EQ(framer.buffered(), c.buffered) << ::testing::PrintToString(c.chunks);
  }
}

// With a limit of 10: the chunk that brings the waiting bytes to 11 empties the buffer,
// complete lines in it included; 10 is framed as usual.
TEST(LineFramerTest, DropsEverythingBufferedPastTheLimit) {
  struct Case {
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
    std::size_t buffered;
  };
  const Case cases[] = {
      {{"123456789\n"}, {"123456789"}, 0},
      {{"1234\n67890"}, {"1234"}, 5},
      {{"1234\n678901"}, {}, 0},
      {{"12345", "6789\n"}, {"123456789"}, 0},
      {{"12345", "6789\n1"}, {}, 0},
      {{"1234567890", "1"}, {}, 0},
      {{"1234567890", ""}, {}, 10},
      // The rest of a cut line is a line of its own at its line feed; later lines are served.
      {{"12345678", "901", "tail\nnext\n"}, {"tail", "next"}, 0},
  };
  for (const auto& c : cases) {
    LineFramer framer(10);
    EXPECT_EQ(feedAll(framer, c.chunks), c.lines) << ::testing::PrintToString(c.chunks);
    EXPECT_EQ(framer.buffered(), c.buffered) << ::testing::PrintToString(c.chunks);
  }
}

TEST(LineFramerTest, DefaultLimitIsTheBuildsBufferLimit) {
  LineFramer framer;
  const std::string exact(bufferLimit, 'x');
  EXPECT_TRUE(feedAll(framer, {exact}).empty());
  EXPECT_EQ(framer.buffered(), bufferLimit);
  EXPECT_TRUE(feedAll(framer, {"\n"}).empty());
  EXPECT_EQ(framer.buffered(), 0u);
}

}  // namespace
}  // namespace quendrix::keychain
