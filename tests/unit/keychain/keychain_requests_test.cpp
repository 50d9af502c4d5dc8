// What each request does to the two item sets and what it answers.
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "tests/unit/keychain/keychain_bridge_fixture.h"

namespace quendrix::keychain {
namespace {

// The newline completes the line. Without it the bridge would give no reply whatever the JSON
// says, and tests that expect silence would pass for the wrong reason.
std::string requestLine(const std::string& json) {
  return "QXKC " + json + "\n";
}

TEST_F(BridgeTest, RequestsThatAreNotUnderstoodGetNoReply) {
  // Either the id is unusable, so a reply could not be matched to its request, or the operation or
  // account is missing or not a string. The operation "nonsense" is silent here because it has no
  // account; with one, an unknown operation is answered with false.
  const char* requests[] = {
      R"({"id":"7","op":"get","account":"a"})",
      R"({"id":7.5,"op":"get","account":"a"})",
      R"({"id":9223372036854775808,"op":"get","account":"a"})",
      R"({"id":9.3e18,"op":"get","account":"a"})",
      R"({"op":"get","account":"a"})",
      R"({"id":1,"account":"a"})",
      R"({"id":1,"op":1,"account":"a"})",
      R"({"id":1,"op":"get"})",
      R"({"id":1,"op":"set","value":"v"})",
      R"({"id":1,"op":"delete"})",
      R"({"id":1,"op":"nonsense"})",
      R"({"id":1,"op":"get","account":false})",
  };
  for (const char* json : requests) {
    EXPECT_TRUE(send(requestLine(json)).empty()) << json;
  }
  EXPECT_EQ(store->size(Set::dataProtection), 0u);
  // Refusal comes before any store operation. The bridge is not attached, so no migration adds a
  // listing to the log either.
  EXPECT_TRUE(store->calls().empty());
}

TEST_F(BridgeTest, EchoesTheIdAsAnInteger) {
  // The reply carries the parsed integer, not the text received: 1e3 comes back as 1000 and -0.0
  // as 0. Both ends of the 64-bit range must return digit for digit, which a detour through a
  // double would spoil by rounding 9223372036854775807 up to 2^63.
  const std::pair<const char*, const char*> cases[] = {
      {"7", "7"},
      {"7.0", "7"},
      {"-0.0", "0"},
      {"1e3", "1000"},
      {"-12", "-12"},
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775808", "-9223372036854775808"},
  };
  for (const auto& [id, echoed] : cases) {
    const auto replies =
        send(requestLine(std::string("{\"id\":") + id + R"(,"op":"get","account":"a"})"));
    EXPECT_EQ(replies,
              std::vector<std::string>{std::string("{\"id\":") + echoed + ",\"ok\":false}"})
        << id;
  }
}

TEST_F(BridgeTest, UnknownOperationsAndSetWithoutAStringValueAnswerFalse) {
  // Id, operation and account are well formed in each of these, so the engine does get an answer.
  // Operation names are case-sensitive, which makes GET an unknown one.
  const char* requests[] = {
      R"({"id":1,"op":"GET","account":"a"})",
      R"({"id":1,"op":"fetch","account":"a"})",
      R"({"id":1,"op":"","account":"a"})",
      R"({"id":1,"op":"set","account":"a"})",
      R"({"id":1,"op":"set","account":"a","value":42})",
      R"({"id":1,"op":"set","account":"a","value":null})",
  };
  for (const char* json : requests) {
    EXPECT_EQ(send(requestLine(json)), std::vector<std::string>{notFound(1)}) << json;
  }
  EXPECT_EQ(store->size(Set::dataProtection), 0u);
  // The log need not be empty, only free of writes: neither the add nor the update that make up a
  // set may have run.
  for (const auto& call : store->calls()) {
    EXPECT_NE(call.call, Call::add);
  }
  for (const auto& call : store->calls()) {
    EXPECT_NE(call.call, Call::updateData);
  }
}

TEST_F(BridgeTest, SetThenGetReturnsTheStoredValue) {
  EXPECT_EQ(send(requestLine(R"({"id":1,"op":"set","account":"a","value":"s3cr\u00e9t"})")),
            std::vector<std::string>{"{\"id\":1,\"ok\":true}"});
  // The escape sent in the set comes back as the two UTF-8 bytes C3 A9, not as an escape.
  EXPECT_EQ(send(requestLine(R"({"id":2,"op":"get","account":"a"})")),
            std::vector<std::string>{"{\"id\":2,\"ok\":true,\"value\":\"s3cr\xC3\xA9t\"}"});
  const auto item = store->item(Set::dataProtection, "a");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->label, "Quendrix key");
  EXPECT_EQ(store->size(Set::login), 0u);
}

TEST_F(BridgeTest, ValuesSurviveTheRoundTripExactly) {
  // Chosen for what escaping or text checks might change: an empty value, an embedded NUL, quotes,
  // backslash and control characters, the code points U+007F, U+0080, U+FFFF and U+10FFFF at the
  // edges of the UTF-8 lengths, and the line separator U+2028. The length of 10 keeps the part
  // behind the NUL.
  const std::string values[] = {"",
                                "plain",
                                std::string("nul\0inside", 10),
                                "\"\\/\b\f\n\r\t",
                                "\x7F \xC2\x80 \xEF\xBF\xBF \xF4\x8F\xBF\xBF",
                                "\xE2\x80\xA8"};
  int id = 0;
  for (const auto& value : values) {
    const std::string account = "acct" + std::to_string(id);
    const std::string encoded = boost::json::serialize(boost::json::value(value));
    ASSERT_EQ(send(requestLine("{\"id\":1,\"op\":\"set\",\"account\":\"" + account +
                               "\",\"value\":" + encoded + "}")),
              std::vector<std::string>{"{\"id\":1,\"ok\":true}"});
    // The account name was built before this increment, so the first round reads acct0 with id 1.
    const auto replies = send(getLine(++id, account));
    // Exactly one line also shows that a line break inside the value is escaped and does not split
    // the reply.
    ASSERT_EQ(replies.size(), 1u);
    boost::system::error_code error;
    // Parsed instead of compared as text, so the test does not depend on which characters the
    // bridge chooses to escape.
    const auto reply = boost::json::parse(replies[0], error);
    ASSERT_FALSE(error) << replies[0];
    EXPECT_EQ(reply.at("value").as_string(), value);
    // The stored bytes are checked as well, since opposite mistakes in decoding and encoding could
    // cancel out in the reply.
    EXPECT_EQ(store->text(Set::dataProtection, account), value);
  }
}

TEST_F(BridgeTest, GetOfALoginItemMovesIt) {
  // Nothing is attached here, so no migration has run and the move below is the work of the get
  // itself.
  store->put(Set::login, "old", "legacy");
  EXPECT_EQ(send(getLine(1, "old")),
            std::vector<std::string>{"{\"id\":1,\"ok\":true,\"value\":\"legacy\"}"});
  EXPECT_FALSE(store->item(Set::login, "old"));
  const auto moved = store->item(Set::dataProtection, "old");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->label, "Quendrix key");
  EXPECT_EQ(moved->accessibility, Accessibility::afterFirstUnlock);
}

TEST_F(BridgeTest, GetPrefersTheDataProtectionItem) {
  store->put(Set::dataProtection, "a", "new");
  store->put(Set::login, "a", "old");
  EXPECT_EQ(send(getLine(1, "a")),
            std::vector<std::string>{"{\"id\":1,\"ok\":true,\"value\":\"new\"}"});
  // A hit in the data-protection set ends the lookup, so a login item with a different value is
  // neither returned nor removed.
  EXPECT_EQ(store->text(Set::login, "a"), "old");
}

TEST_F(BridgeTest, GetWhoseMoveFailsStillAnswersAndKeepsTheLoginItem) {
  store->put(Set::login, "old", "legacy");
  // With the add failing, the login item remains the only copy of the value. The missing remove
  // call shows that removal waits for a successful add.
  store->fail(Call::add, statusFailure);
  EXPECT_EQ(send(getLine(1, "old")),
            std::vector<std::string>{"{\"id\":1,\"ok\":true,\"value\":\"legacy\"}"});
  EXPECT_EQ(store->text(Set::login, "old"), "legacy");
  EXPECT_FALSE(store->item(Set::dataProtection, "old"));
  for (const auto& call : store->calls()) {
    EXPECT_NE(call.call, Call::remove);
  }

  // Still there for the next get, which moves it once the store works again.
  store->clearFailures();
  EXPECT_EQ(send(getLine(2, "old")),
            std::vector<std::string>{"{\"id\":2,\"ok\":true,\"value\":\"legacy\"}"});
  EXPECT_FALSE(store->item(Set::login, "old"));
}

TEST_F(BridgeTest, GetAnswersTrueWhenOnlyTheLoginRemovalFails) {
  store->put(Set::login, "old", "legacy");
  // By the time the removal fails, the value is already in the data-protection set, where the next
  // get looks first, so the answer can be true.
  store->fail(Call::remove, statusFailure);
  EXPECT_EQ(send(getLine(1, "old")),
            std::vector<std::string>{"{\"id\":1,\"ok\":true,\"value\":\"legacy\"}"});
  EXPECT_EQ(store->text(Set::dataProtection, "old"), "legacy");
}

TEST_F(BridgeTest, GetTreatsFailuresAndNonTextDataAsNotFound) {
  store->put(Set::dataProtection, "binary", "\xFF\xFE");
  store->put(Set::login, "locked", "value");
  // Only reads of the login set fail. The data-protection set reports a plain miss, so the get
  // goes on to the login item and meets the failure there.
  store->fail(Call::copyData, statusNotAvailable, Set::login);
  // The bytes FF and FE never occur in UTF-8, so the data cannot be returned as text and the reply
  // is the same as for a missing item.
  EXPECT_EQ(send(getLine(1, "binary")), std::vector<std::string>{notFound(1)});
  EXPECT_EQ(send(getLine(2, "locked")), std::vector<std::string>{notFound(2)});
}

TEST_F(BridgeTest, DeleteRemovesFromBothSetsAndCountsNotFoundAsSuccess) {
  store->put(Set::dataProtection, "a", "new");
  store->put(Set::login, "a", "old");
  const std::string deleteA = requestLine(R"({"id":1,"op":"delete","account":"a"})");
  EXPECT_EQ(send(deleteA), std::vector<std::string>{"{\"id\":1,\"ok\":true}"});
  EXPECT_EQ(store->size(Set::dataProtection) + store->size(Set::login), 0u);
  // Both removals now report not found, which counts as done, so repeating a delete is harmless.
  EXPECT_EQ(send(deleteA), std::vector<std::string>{"{\"id\":1,\"ok\":true}"});
}

TEST_F(BridgeTest, DeleteAttemptsBothRemovalsAndFailsOnAnyOtherStatus) {
  for (const Set failing : {Set::dataProtection, Set::login}) {
    MemoryKeychainStore::Item item{MemoryKeychainStore::bytes("v"), "label"};
    // Both items are put back for each round, because the previous one removed the item whose set
    // was not failing. Clearing failures and calls leaves one failing set at a time and lets the
    // indexes below start at zero.
    store->put(Set::dataProtection, "quendrix.app", "a", item);
    store->put(Set::login, "quendrix.app", "a", item);
    store->clearFailures();
    store->clearCalls();
    store->fail(Call::remove, statusFailure, failing);
    EXPECT_EQ(send(requestLine(R"({"id":4,"op":"delete","account":"a"})")),
              std::vector<std::string>{notFound(4)});
    const auto calls = store->calls();
    // Two calls in either round: a failure in the data-protection set does not stop the login
    // removal, and a success in one set does not hide the failure in the other.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (MemoryKeychainStore::Record{Call::remove, {"quendrix.app", "a", true}}));
    EXPECT_EQ(calls[1],
              (MemoryKeychainStore::Record{Call::remove, {"quendrix.app", "a", std::nullopt}}));
  }
}

TEST_F(BridgeTest, SetFailuresAnswerFalse) {
  // A set can fail at two points. Here the update ends it with a status other than not found;
  // after the failures are cleared, the update finds nothing and the add fails instead. Neither
  // way leaves an item behind.
  store->fail(Call::updateData, statusFailure);
  EXPECT_EQ(send(requestLine(R"({"id":1,"op":"set","account":"a","value":"v"})")),
            std::vector<std::string>{notFound(1)});
  store->clearFailures();
  store->fail(Call::add, statusNotAvailable);
  EXPECT_EQ(send(requestLine(R"({"id":2,"op":"set","account":"a","value":"v"})")),
            std::vector<std::string>{notFound(2)});
  EXPECT_EQ(store->size(Set::dataProtection), 0u);
}

}  // namespace
}  // namespace quendrix::keychain
