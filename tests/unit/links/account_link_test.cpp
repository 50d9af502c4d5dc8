/*
 * Checks how a sign-in link and the engine's address are combined into one HTTP request. State and
 * token come from the link's query and become the JSON body, while the engine address supplies the
 * host, the port and, in its fragment, the token for the header. If either input lacks a needed
 * part, there is no request at all. The last test pins the script text that goes with a completed
 * sign-in.
 */
#include "links/account_link.h"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

namespace quendrix::links {
namespace {

// The part after "#" is expected in the x-quendrix-token header and must not show up in the
// request's URL.
constexpr std::string_view engine = "http://127.0.0.1:4567/#0a1b2c";

// The body's two members, read back by name.
std::pair<std::string, std::string> members(const platform::HttpRequest& request) {
  const auto value = boost::json::parse(request.body.value());
  const auto& object = value.as_object();
  // The size check catches extra members, which reading by name would miss.
  EXPECT_EQ(object.size(), 2u);
  return {std::string(object.at("state").as_string()), std::string(object.at("token").as_string())};
}

TEST(AccountLink, Request) {
  const auto request = accountLinkRequest(engine, "quendrix://auth?state=abc&token=xyz");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->url, "http://127.0.0.1:4567/api/account/link");
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->headers,
            (std::vector<std::pair<std::string, std::string>>{
                {"x-quendrix-token", "0a1b2c"}, {"content-type", "application/json"}}));
  // This one comparison fixes the exact text and member order; the table below reads the body by
  // name.
  EXPECT_EQ(request->body, R"({"state":"abc","token":"xyz"})");
  EXPECT_EQ(request->timeout, std::chrono::seconds(60));
}

TEST(AccountLink, Values) {
  struct Case {
    std::string_view link;
    std::string state;
    std::string token;
  };
  // The first of repeated names wins, and a pair is split at its first "=", so "state=a=b" gives
  // "a=b". Names and values are percent-decoded, which makes "st%61te" count as state. A plus sign
  // stays a plus: "c%2Bd%20e" becomes "c+d e".
  const Case cases[] = {
      {"quendrix://auth?state=&token=", "", ""},
      {"quendrix://auth?token=t1&state=s1", "s1", "t1"},
      {"quendrix://auth?a=1&state=s&b&token=t&c=3", "s", "t"},
      {"quendrix://auth?state=s1&token=t1&state=s2&token=t2", "s1", "t1"},
      {"quendrix://auth?state=a+b&token=c%2Bd%20e", "a+b", "c+d e"},
      {"quendrix://auth?state=%22%5C%3C%2F&token=%C3%A9%E2%80%A8", "\"\\</",
       "\xC3\xA9\xE2\x80\xA8"},
      {"quendrix://auth?state=a=b&token==", "a=b", "="},
      {"quendrix://auth?st%61te=s&token=t", "s", "t"},
  };
  for (const auto& c : cases) {
    const auto request = accountLinkRequest(engine, c.link);
    ASSERT_TRUE(request) << c.link;
    EXPECT_EQ(members(*request), std::pair(c.state, c.token)) << c.link;
    EXPECT_EQ(request->url, "http://127.0.0.1:4567/api/account/link") << c.link;
  }
}

TEST(AccountLink, NothingToSend) {
  struct Case {
    std::string_view engine;
    std::string_view link;
  };
  const Case cases[] = {
      {"http://127.0.0.1:4567/", "quendrix://auth?state=s&token=t"},
      {"not a url", "quendrix://auth?state=s&token=t"},
      {"", "quendrix://auth?state=s&token=t"},
      {"http://127.0.0.1.example.com:80/#ab", "quendrix://auth?state=s&token=t"},
      {engine, "quendrix://auth"},
      {engine, "quendrix://auth?"},
      {engine, "quendrix://auth?token=t"},
      {engine, "quendrix://auth?state=s"},
      {engine, "quendrix://auth?state&state=s&token=t"},
      {engine, "quendrix://auth?state=s&token&token=t"},
      {engine, "quendrix://auth?State=s&Token=t"},
      {engine, "quendrix://auth?state=%FF&token=t"},
      {engine, "quendrix://auth?state=%zz&token=t"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(accountLinkRequest(c.engine, c.link), std::nullopt) << c.engine << " " << c.link;
  }
}

TEST(AccountLink, TokenTravelsOnlyInTheHeader) {
  struct Case {
    std::string_view engine;
    std::string_view url;
  };
  // The engine's path is replaced, its query is kept and its fragment is dropped:
  // "/some/page?x=1#deadbeef" turns into "/api/account/link?x=1".
  const Case cases[] = {
      {"http://127.0.0.1:4567/#deadbeef", "http://127.0.0.1:4567/api/account/link"},
      {"http://127.0.0.1:1/some/page?x=1#deadbeef", "http://127.0.0.1:1/api/account/link?x=1"},
      {"http://127.0.0.1/#deadbeef", "http://127.0.0.1/api/account/link"},
  };
  for (const auto& c : cases) {
    const auto request = accountLinkRequest(c.engine, "quendrix://auth?state=s&token=t");
    ASSERT_TRUE(request) << c.engine;
    EXPECT_EQ(request->url, c.url);
    EXPECT_EQ(request->url.find("deadbeef"), std::string::npos);
    const std::pair<std::string, std::string> header{"x-quendrix-token", "deadbeef"};
    EXPECT_EQ(request->headers.at(0), header);
  }
}

TEST(AccountLink, AnEmptyQueryBeforeAFragmentSendsNothing) {
  EXPECT_EQ(accountLinkRequest("http://127.0.0.1:1/#ab", "quendrix://auth?#"), std::nullopt);
  // Everything after "#" is the link's fragment, so the state and token there are not read as
  // query values.
  EXPECT_EQ(accountLinkRequest("http://127.0.0.1:1/#ab", "quendrix://auth?#state=s&token=t"),
            std::nullopt);
}

TEST(AccountLink, CompletionScript) {
  // The left side of && guards the call: on a page that does not define the function, the script
  // does nothing instead of throwing.
  EXPECT_EQ(signedInScript, "window.quendrixSignedIn && window.quendrixSignedIn()");
}

}  // namespace
}  // namespace quendrix::links
