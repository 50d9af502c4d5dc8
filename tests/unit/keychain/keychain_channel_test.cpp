// Framing and dispatch of the line protocol, driven through the bridge's own receive.
#include <string>
#include <vector>

#include "tests/unit/keychain/keychain_bridge_fixture.h"

namespace quendrix::keychain {
namespace {

struct FramingCase {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<std::string> replies;
  // GoogleTest finds this friend by argument-dependent lookup and prints the case name on failure
  // instead of the raw bytes of the struct.
  friend void PrintTo(const FramingCase& c, std::ostream* os) { *os << c.name; }
};

// Every case runs on a new fixture, so bytes left waiting by one case can't reach the next.
class FramingTest : public BridgeTest, public ::testing::WithParamInterface<FramingCase> {};

// The store is empty, so a served get answers with ok false, while a line that is ignored gives no
// reply at all. Comparing whole lists checks the order and that silence together.
TEST_P(FramingTest, AnswersEachCompleteRequestLineInOrder) {
  EXPECT_EQ(send(GetParam().chunks), GetParam().replies);
}

const std::string request1 = getLine(1);
const std::string request2 = getLine(2);

// The split cases need unfinished bytes kept between calls: splitBeforeLineFeed holds back just
// the last byte of request 1, and the line feed opening the next chunk completes it. In
// malformedJsonThenAValidLine a cut-off object, an array and an empty body are each skipped
// without a reply, and request 2 is still served.
INSTANTIATE_TEST_SUITE_P(
    Cases, FramingTest,
    ::testing::Values(
        FramingCase{"oneLine", {request1}, {notFound(1)}},
        FramingCase{"twoLinesInOneChunk", {request1 + request2}, {notFound(1), notFound(2)}},
        FramingCase{"splitInTheJson", {request1.substr(0, 20), request1.substr(20)}, {notFound(1)}},
        FramingCase{"splitInTheTag", {"QX", request1.substr(2)}, {notFound(1)}},
        FramingCase{"splitBeforeLineFeed",
                    {request1.substr(0, request1.size() - 1), "\n" + request2},
                    {notFound(1), notFound(2)}},
        FramingCase{"splitInsideAMultiByteCharacter",
                    {"QXKC {\"id\":3,\"op\":\"get\",\"account\":\"\xC3", "\xA9\"}\n"},
                    {notFound(3)}},
        FramingCase{"carriageReturnBeforeLineFeed",
                    {"QXKC {\"id\":1,\"op\":\"get\",\"account\":\"a\"}\r\n"},
                    {notFound(1)}},
        FramingCase{"noTag", {"{\"id\":1,\"op\":\"get\",\"account\":\"a\"}\n"}, {}},
        FramingCase{"lowerCaseTag", {"qxkc {\"id\":1,\"op\":\"get\",\"account\":\"a\"}\n"}, {}},
        FramingCase{"tabAfterTag", {"QXKC\t{\"id\":1,\"op\":\"get\",\"account\":\"a\"}\n"}, {}},
        FramingCase{"noSpaceAfterTag", {"QXKC{\"id\":1,\"op\":\"get\",\"account\":\"a\"}\n"}, {}},
        FramingCase{"spaceBeforeTag", {" " + request1}, {}},
        FramingCase{"invalidUtf8ThenAValidLine",
                    {"QXKC {\"id\":1,\"op\":\"get\",\"account\":\"\xFF\"}\n" + request2},
                    {notFound(2)}},
        FramingCase{"diagnosticsAndEmptyLinesAround",
                    {"engine starting\n\n" + request1 + "warning: \xFF\n" + request2 + "\n"},
                    {notFound(1), notFound(2)}},
        FramingCase{"malformedJsonThenAValidLine",
                    {"QXKC {\"id\":1,\"op\":\"get\"\nQXKC [1]\nQXKC \n" + request2},
                    {notFound(2)}},
        FramingCase{"partialLineWaits", {request1 + "QXKC {\"id\":2"}, {notFound(1)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BridgeTest, ExactlyTheLimitIsFramedAndOneByteMoreDropsEverything) {
  // Chunk of exactly the limit: a request, then filler that waits for its line feed.
  std::string exact = request1;
  // Pads the request with filler up to the limit; the filler has no line feed, so it stays an
  // unfinished line.
  exact.resize(bufferLimit, 'x');
  EXPECT_EQ(send(exact), std::vector<std::string>{notFound(1)});
  // The answered line has left the buffer and only the filler remains.
  EXPECT_EQ(Access::buffered(*bridge), bufferLimit - request1.size());

  // Any further byte passes the limit: that chunk and everything before it are dropped, the
  // request in it included.
  EXPECT_TRUE(send(getLine(2)).empty());
  EXPECT_EQ(Access::buffered(*bridge), 0u);
  EXPECT_EQ(send(request1), std::vector<std::string>{notFound(1)});

  std::string over = getLine(3);
  // One byte over the limit in a single chunk. Request 3 is complete at its start but gets no
  // answer, so the size is checked before lines are taken out.
  over.resize(bufferLimit + 1, 'x');
  EXPECT_TRUE(send(over).empty());
  EXPECT_EQ(Access::buffered(*bridge), 0u);
  // The rest of the cut line no longer starts with the tag; the line after it is served.
  EXPECT_EQ(send("xxxx\n" + getLine(4)), std::vector<std::string>{notFound(4)});
}

TEST_F(BridgeTest, ALineCompletedAtExactlyTheLimitIsAnswered) {
  const std::string head = "QXKC {\"id\":5,\"op\":\"get\",\"account\":\"";
  const std::string tail = "\"}\n";
  std::string first = head;
  // Leaves room for ten bytes. Seven more letters and the three bytes of the tail land exactly on
  // the limit, and the request is answered.
  first.resize(bufferLimit - 10, 'a');
  EXPECT_TRUE(send(first).empty());
  EXPECT_EQ(send("aaaaaaa" + tail), std::vector<std::string>{notFound(5)});

  // The answered line left nothing behind, so the same start fits again. Eight letters and the
  // tail make eleven bytes, one too many, and the whole line is dropped.
  EXPECT_TRUE(send(first).empty());
  EXPECT_TRUE(send("aaaaaaaa" + tail).empty());
  // The dropped line took its line feed with it, so the next chunk begins a new line and is
  // served.
  EXPECT_EQ(send(request2), std::vector<std::string>{notFound(2)});
}

TEST_F(BridgeTest, RepliesAreCompactSingleLines) {
  store->put(Set::dataProtection, "a", "line one\nline \"two\"\t\\ \xC3\xA9 \xF0\x9F\x94\x91");
  const auto replies = send(getLine(9, "a"));
  ASSERT_EQ(replies.size(), 1u);
  // The line feed inside the value must be escaped, or it would split the reply in two for a
  // reader that goes line by line. The multi-byte characters are passed through as UTF-8.
  EXPECT_EQ(replies[0],
            "{\"id\":9,\"ok\":true,\"value\":\"line one\\nline \\\"two\\\"\\t\\\\ \xC3\xA9 "
            "\xF0\x9F\x94\x91\"}");
}

TEST_F(BridgeTest, ManyRequestsInOneChunkAreAnsweredInTheirOrder) {
  std::string chunk;
  std::vector<std::string> expected;
  for (int id = 0; id < 300; ++id) {
    // Seven accounts take turns, so later sets overwrite earlier ones.
    chunk += "QXKC {\"id\":" + std::to_string(id) + ",\"op\":\"set\",\"account\":\"a" +
             std::to_string(id % 7) + "\",\"value\":\"v" + std::to_string(id) + "\"}\n";
    expected.push_back("{\"id\":" + std::to_string(id) + ",\"ok\":true}");
  }
  // The replies are read only after the whole chunk has been handled, so all 300 have to fit in
  // the pipe at once.
  EXPECT_EQ(send(chunk), expected);
  // The last id below 300 that leaves remainder 6 when divided by 7 is 293 (41 * 7 + 6), so its
  // value must be the one that remains.
  EXPECT_EQ(store->text(Set::dataProtection, "a6"), "v293");
}

}  // namespace
}  // namespace quendrix::keychain
