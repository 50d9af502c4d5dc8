/*
 * Checks the two steps that turn a line of engine output into a request, with no bridge or store
 * involved. requestBody finds the tag and hands back the text behind it, and parseRequest reads an
 * id, an operation, an account and an optional value from such text. The first step does not judge
 * the JSON. The second does not judge whether the operation is known or needs a value, so a parsed
 * request can still be one that cannot be carried out.
 */
#include "keychain/keychain_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quendrix::keychain {
namespace {

TEST(RequestBodyTest, TakesOnlyLinesWithTheExactTag) {
  struct Case {
    std::string line;
    std::optional<std::string> body;
  };
  // The tag includes exactly one space, so a tab, a missing space, other case or a leading space
  // all yield nothing. A line with the tag alone yields an empty body, which is not the same as
  // none. A trailing carriage return stays in the body; the parser accepts it as whitespace.
  const Case cases[] = {
      {"QXKC {\"id\":1}", "{\"id\":1}"},
      {"QXKC ", ""},
      {"QXKC {}\r", "{}\r"},
      {"qxkc {}", std::nullopt},
      {"QXKC\t{}", std::nullopt},
      {"QXKC{}", std::nullopt},
      {" QXKC {}", std::nullopt},
      {"QXK", std::nullopt},
      {"", std::nullopt},
      {"engine listening on 3000", std::nullopt},
      {"QXKC {\"account\":\"\xC3\xA9\"}", "{\"account\":\"\xC3\xA9\"}"},
      // Invalid UTF-8 is the parser's to reject.
      {"QXKC {\"account\":\"\xC3\"}", "{\"account\":\"\xC3\"}"},
  };
  for (const auto& c : cases) {
    const auto body = requestBody(c.line);
    // Copied into an optional string so that an absent body stays distinct from an empty one.
    EXPECT_EQ(body ? std::optional<std::string>(*body) : std::nullopt, c.body) << c.line;
  }
}

TEST(ParseRequestTest, AcceptsAnIdOnlyAsAWholeNumberThatFitsSixtyFourBits) {
  struct Case {
    const char* id;
    std::optional<std::int64_t> parsed;
  };
  // The value counts, not the spelling: 100e-2 is 1 and passes, while 7.5 is not whole.
  // 9223372036854775808 is one above the signed maximum and is refused although it would fit an
  // unsigned integer. -9223372036854775808.0 is exactly -2^63, which a double can hold, so it
  // passes. 1e400 is beyond the range of a double.
  const Case cases[] = {
      {"7", 7},
      {"7.0", 7},
      {"-7", -7},
      {"0", 0},
      {"-0", 0},
      {"-0.0", 0},
      {"1e3", 1000},
      {"1E3", 1000},
      {"2.5e1", 25},
      {"100e-2", 1},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"-9223372036854775808.0", INT64_MIN},
      {"9007199254740992.0", 9007199254740992},
      {"7.5", std::nullopt},
      {"0.1", std::nullopt},
      {"9223372036854775808", std::nullopt},
      {"18446744073709551615", std::nullopt},
      {"18446744073709551616", std::nullopt},
      // As a double, the largest signed value rounds up to 2^63, which no longer fits.
      {"9223372036854775807.0", std::nullopt},
      {"9.3e18", std::nullopt},
      {"-9.3e18", std::nullopt},
      {"1e400", std::nullopt},
      {"-1e400", std::nullopt},
      {"\"7\"", std::nullopt},
      {"true", std::nullopt},
      {"null", std::nullopt},
      {"[7]", std::nullopt},
      {"{\"n\":7}", std::nullopt},
  };
  for (const auto& c : cases) {
    // The id goes in without added quotes, so the parser sees its JSON type and spelling. The
    // other members are valid, which leaves the id to decide the result.
    const std::string json = std::string("{\"id\":") + c.id + ",\"op\":\"get\",\"account\":\"a\"}";
    const auto request = parseRequest(json);
    EXPECT_EQ(request ? std::optional<std::int64_t>(request->id) : std::nullopt, c.parsed) << json;
  }
}

TEST(ParseRequestTest, NeedsAnObjectWithStringOpAndAccount) {
  struct Case {
    const char* json;
    bool accepted;
  };
  // Member order, extra members and surrounding whitespace do not matter, and empty or unknown
  // operations pass. Trailing text, trailing commas and comments do not. A lone surrogate, a raw
  // tab in a string or malformed UTF-8 refuses the whole request: a cut-off C3, the overlong E0 80
  // AF, the surrogate ED A0 80, or F4 90 80 80, which lies above U+10FFFF. This holds even in the
  // name of an unused member or behind the closing brace.
  const Case cases[] = {
      {R"({"id":1,"op":"get","account":"a"})", true},
      {R"({"account":"a","op":"get","id":1})", true},
      {R"({"id":1,"op":"get","account":""})", true},
      {R"({"id":1,"op":"","account":"a"})", true},
      {R"({"id":1,"op":"fetch","account":"a","extra":[1,{"x":null}]})", true},
      {" {\"id\":1,\"op\":\"get\",\"account\":\"a\"}\r", true},
      {R"({"id":1,"account":"a"})", false},
      {R"({"id":1,"op":null,"account":"a"})", false},
      {R"({"id":1,"op":7,"account":"a"})", false},
      {R"({"id":1,"op":["get"],"account":"a"})", false},
      {R"({"id":1,"op":"get"})", false},
      {R"({"id":1,"op":"delete"})", false},
      {R"({"id":1,"op":"get","account":null})", false},
      {R"({"id":1,"op":"get","account":3})", false},
      {R"({"op":"get","account":"a"})", false},
      {R"([{"id":1,"op":"get","account":"a"}])", false},
      {R"("text")", false},
      {"", false},
      {R"({"id":1,"op":"get","account":"a"} x)", false},
      {R"({"id":1,"op":"get","account":"a"}{})", false},
      {R"({"id":1,"op":"get","account":"a",})", false},
      {R"({"id":1,"op":"get","account":"a" /* c */})", false},
      {R"({"id":1,"op":"get","account":"\ud800"})", false},
      {"{\"id\":1,\"op\":\"get\",\"account\":\"a\tb\"}", false},
      {"{\"id\":1,\"op\":\"get\",\"account\":\"\xC3\xA9\"}", true},
      {"{\"id\":1,\"op\":\"get\",\"account\":\"\xC3\"}", false},
      {"{\"id\":1,\"op\":\"get\",\"account\":\"\xE0\x80\xAF\"}", false},
      {"{\"id\":1,\"op\":\"get\",\"account\":\"\xED\xA0\x80\"}", false},
      {"{\"id\":1,\"op\":\"get\",\"account\":\"\xF4\x90\x80\x80\"}", false},
      {"{\"id\":1,\"op\":\"get\",\"account\":\"a\",\"x\xFF\":1}", false},
      {"{\"id\":1,\"op\":\"get\",\"account\":\"a\"} \xFF", false},
      {"{\"id\":1,\xC3\xA9\"op\":\"get\",\"account\":\"a\"}", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseRequest(c.json).has_value(), c.accepted) << c.json;
  }
}

TEST(ParseRequestTest, KeepsValueOnlyWhenItIsAString) {
  struct Case {
    const char* json;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {R"({"id":1,"op":"set","account":"a","value":"secret"})", "secret"},
      {R"({"id":1,"op":"set","account":"a","value":""})", ""},
      {R"({"id":1,"op":"set","account":"a","value":"\"\\\n\u00e9\ud83d\udd11"})",
       "\"\\\n\xC3\xA9\xF0\x9F\x94\x91"},
      {R"({"id":1,"op":"set","account":"a","value":"a\u0000b"})", std::string("a\0b", 3)},
      {R"({"id":1,"op":"set","account":"a"})", std::nullopt},
      {R"({"id":1,"op":"set","account":"a","value":5})", std::nullopt},
      {R"({"id":1,"op":"set","account":"a","value":null})", std::nullopt},
      {R"({"id":1,"op":"set","account":"a","value":["x"]})", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto request = parseRequest(c.json);
    ASSERT_TRUE(request) << c.json;
    EXPECT_EQ(request->value, c.value) << c.json;
    EXPECT_EQ(request->op, "set");
    EXPECT_EQ(request->account, "a");
  }
}

}  // namespace
}  // namespace quendrix::keychain
