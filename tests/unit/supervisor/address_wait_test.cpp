/*
 * Checks what is reported when the engine prints no usable address in time. One part recognizes a
 * line that looks like an address and quotes it with the token hidden, another puts that quote
 * into the message. AddressLikeLines does the recognizing on raw reads and keeps state between
 * them, so each case there starts with a new one.
 */
#include "supervisor/address_wait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendrix::supervisor {
namespace {

std::span<const std::byte> bytes(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

TEST(AddressWait, TheQuoteKeepsNoTokenAndStaysOneHarmlessLine) {
  struct Case {
    std::string line;
    bool looks;
    std::string quote;
  };
  const Case cases[] = {
      {"listening on http://localhost:4567/#5eed0fe2e", true,
       "listening on http://localhost:4567/#(token)"},
      {"at HTTPS://[::1]:4567/app#T0k3n-x, ready", true, "at HTTPS://[::1]:4567/app#(token) ready"},
      {"http://127.0.0.1:111159/#ab and http://127.0.0.1:5/#cd\r", true,
       "http://127.0.0.1:111159/#(token) and http://127.0.0.1:5/#(token)"},
      {"<a href=\"http://h/#tok\">x#y</a>", true, "<a href=\"http://h/#(token)\">x#y</a>"},
      {"http://h/# then #later", true, "http://h/# then #later"},
      {"http://h/\x1b[31m#x", true, "http://h/ [31m#x"},
      {"see http://h/#" + std::string(5000, 'f'), true, "see http://h/#(token)"},
      {"http://" + std::string(5000, 'a') + "#tok", true, "http://" + std::string(4089, 'a')},
      {"ftp://h/#x and http:/h/#x", false, "ftp://h/#x and http:/h/#x"},
      {"booting", false, "booting"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(looksLikeAddress(c.line), c.looks) << c.line;
    EXPECT_EQ(quotedLine(c.line), c.quote) << c.line;
  }
}

TEST(AddressWait, TheMessageSaysHowLongAndQuotesTheLine) {
  EXPECT_EQ(noAddressMessage("on http://localhost:1/#(token)"),
            "the engine has printed no address in 15 s; the last line that looked like one: on "
            "http://localhost:1/#(token)");
  EXPECT_EQ(noAddressMessage(std::nullopt),
            "the engine has printed no address in 15 s, nor any line that looked like one");
}

// The last line that looks like an address, however the output is cut; a quote only when it
// changes.
TEST(AddressWait, TheLastLineThatLooksLikeAnAddressIsQuotedOnceItChanges) {
  struct Case {
    const char* name;
    std::vector<std::string_view> reads;
    std::vector<std::string> quotes;
  };
  // There is one expected quote for each read, empty when the read brings nothing new. In the
  // split case the second read already gives the quote, though its line is unfinished; the b that
  // follows only lengthens the hidden token, so the quote is the same and is not given again.
  const Case cases[] = {
      {"one line", {"boot\nhttp://localhost:1/#ab\nmore\n"}, {"http://localhost:1/#(token)"}},
      {"the last of a read", {"http://a:1/#x\nhttp://b:2/#y\nplain\n"}, {"http://b:2/#(token)"}},
      {"split over reads",
       {"on htt", "p://localhost:1/#a", "b\n"},
       {"", "on http://localhost:1/#(token)", ""}},
      {"a line without its end yet", {"open http://h:1/"}, {"open http://h:1/"}},
      // The scanner takes that one, even while its token may go on.
      {"the address itself", {"at http://127.0.0.1:5/#ab"}, {""}},
      {"the same line again", {"http://h:1/\n", "http://h:1/\n"}, {"http://h:1/", ""}},
      {"a later line",
       {"http://h:1/\n", "x\n", "http://h:2/\n"},
       {"http://h:1/", "", "http://h:2/"}},
      {"nothing like one", {"GET / 200\n", ""}, {"", ""}},
  };
  for (const Case& c : cases) {
    AddressLikeLines lines;
    std::vector<std::string> quotes;
    for (const auto read : c.reads) {
      quotes.push_back(lines.feed(bytes(read)).value_or(""));
    }
    EXPECT_EQ(quotes, c.quotes) << c.name;
  }
}

// A line longer than a quote keeps is looked at in its first 4 KiB only, and an output that
// floods with such lines gives a bounded number of quotes.
TEST(AddressWait, LongLinesAndFloodsAreBounded) {
  AddressLikeLines lines;
  EXPECT_FALSE(lines.feed(bytes(std::string(5000, 'x') + " http://h:1/\n")));
  std::size_t quotes = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string line = "http://h:" + std::to_string(i) + "/\n";
    // Each line has its own number, so each would be a new quote. The count stops at quoteLimit
    // only because of the bound, which has to stay below 3000 for this to show.
    quotes += lines.feed(bytes(line)) ? 1 : 0;
  }
  EXPECT_EQ(quotes, AddressLikeLines::quoteLimit);
}

}  // namespace
}  // namespace quendrix::supervisor
