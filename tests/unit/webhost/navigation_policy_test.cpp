#include "webhost/navigation_policy.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace quendrix::webhost {
namespace {

using namespace std::chrono_literals;
using platform::NavigationAction;
using platform::NavigationPolicy;

TEST(NavigationPolicy, DestinationsBySchemeAndHost) {
  using enum Destination;
  struct Case {
    std::optional<std::string_view> url;
    Destination destination;
  };
  const Case cases[] = {
      // no URL, no scheme: the view's own
      {std::nullopt, inView},
      {"", inView},
      {"relative/path", inView},
      {"//example.com/x", inView},
      {"#top", inView},
      // web addresses on the loopback address, any port, path or fragment
      {"http://127.0.0.1:4567/#0a1b", inView},
      {"http://127.0.0.1:9999/other?x=1", inView},
      {"https://127.0.0.1/", inView},
      {"http://user@127.0.0.1:80/", inView},
      {"http://127.0.0.1:80/a|b?c[]=1", inView},
      // blank and inline documents
      {"about:blank", inView},
      {"data:text/html,<b>hi</b>", inView},
      {"blob:http://127.0.0.1:4567/0b8e", inView},
      // web addresses anywhere else, or without a host, and mail: the user's programs
      {"http://localhost:4567/", desktop},
      {"http://127.0.0.1.example.com/", desktop},
      {"http://127.0.0.1.example.com:80/#ab", desktop},
      {"https://127.0.0.1x/", desktop},
      {"http://127.0.0.1:80x/", desktop},
      {"http://127.0.0.10/", desktop},
      {"http://[::1]:80/", desktop},
      {"https://example.com/page", desktop},
      {"http://example.com#@127.0.0.1", desktop},
      {"http://127.0.0.1@example.com/", desktop},
      {"http:127.0.0.1", desktop},
      {"http://example.com/a|b", desktop},
      {"http://127.0.0.1 .example.com/", desktop},
      {"http://127.0.0.1\\@example.com/", desktop},
      {"mailto:someone@example.com", desktop},
      // the application's own links
      {"quendrix://open?view=alerts", ownLink},
      {"quendrix://auth?state=s&token=t", ownLink},
      // everything else, schemes that merely look like the web's included
      {"file:///etc/passwd", nowhere},
      {"smb://server/share", nowhere},
      {"ssh://host", nowhere},
      {"apt:hello", nowhere},
      {"javascript:alert(1)", nowhere},
      {"view-source:http://127.0.0.1:4567/", nowhere},
      {"x-apple.systempreferences:com.apple.preference.security", nowhere},
      {"httpx://127.0.0.1/", nowhere},
      {"httpfoo://example.com/", nowhere},
      {"HTTP://example.com/", nowhere},
      {"MAILTO:someone@example.com", nowhere},
      {"Quendrix://open", nowhere},
      {"unknown-scheme:x", nowhere},
  };
  for (const auto& c : cases) {
    // The placeholder keeps the row without a URL apart from the one with an empty URL in failure
    // messages.
    EXPECT_EQ(destinationOf(c.url), c.destination) << c.url.value_or("<none>");
  }
}

TEST(NavigationPolicy, PolicyValues) {
  // Comparing the numbers makes a reordering of the enumerators fail, which a comparison by name
  // would not notice.
  EXPECT_EQ(static_cast<int>(NavigationPolicy::cancel), 0);
  EXPECT_EQ(static_cast<int>(NavigationPolicy::allow), 1);
}

// GoogleTest builds a new fixture for each test, so every test begins with a gate that has seen no
// input. The helpers take times as offsets from start, so no test has to wait for a gesture to
// expire.
class Gate : public ::testing::Test {
 protected:
  static NavigationAction action(std::string url, bool gesture = false, bool redirect = false) {
    return NavigationAction{std::move(url), gesture, redirect};
  }
  NavigationDecision navigate(const NavigationAction& a, std::chrono::milliseconds at = 0ms) {
    return gate.navigation(a, start + at);
  }
  std::optional<std::string> open(const NavigationAction& a, std::chrono::milliseconds at = 0ms) {
    return gate.newWindow(a, start + at);
  }
  void input(std::chrono::milliseconds at = 0ms) { gate.userInput(start + at); }

  NavigationGate gate;
  // An hour past the clock's epoch, so an input at 0ms differs from a default time point.
  const NavigationGate::Clock::time_point start{std::chrono::hours(1)};
};

TEST_F(Gate, WhatStaysInTheViewIsAllowedWithoutAGesture) {
  for (const char* url : {"http://127.0.0.1:4567/#ab", "about:blank", "data:text/html,x"}) {
    // The default decision means allowed, with no address handed out and no link to route.
    EXPECT_EQ(navigate(action(url)), NavigationDecision{}) << url;
  }
  // An action left at its defaults carries no address and counts as the view's own.
  EXPECT_EQ(gate.navigation(NavigationAction{}, start), NavigationDecision{});
}

TEST_F(Gate, NothingLeavesWithoutAGesture) {
  // The fields are the policy, the address to open outside and the application's own link to
  // route.
  const NavigationDecision cancelled{NavigationPolicy::cancel, std::nullopt, std::nullopt};
  // Before any input, a page's own navigations and windows go nowhere, marked or not.
  EXPECT_EQ(navigate(action("https://example.com/")), cancelled);
  // The gesture mark alone is not enough: without a recorded input it is refused.
  EXPECT_EQ(navigate(action("https://example.com/", true)), cancelled);
  EXPECT_EQ(open(action("https://example.com/", true)), std::nullopt);
  input();
  // After it, only what the view marks as the gesture's, or a redirect, answers it.
  EXPECT_EQ(navigate(action("https://example.com/frame", false), 100ms), cancelled);
  for (int i = 0; i < 200; ++i) {
    // Input 100ms earlier does not help a window without the mark, however often the page asks.
    EXPECT_EQ(open(action("https://example.com/popup"), 100ms), std::nullopt);
  }
  EXPECT_EQ(navigate(action("quendrix://open?view=alerts"), 100ms), cancelled);
}

TEST_F(Gate, OneHandOffForEachGesture) {
  // navigation and newWindow share the one hand-off: the navigation spends it, so the window
  // request after it gets nothing until the next userInput.
  input();
  EXPECT_EQ(navigate(action("https://example.com/", true)),
            (NavigationDecision{NavigationPolicy::cancel, "https://example.com/", std::nullopt}));
  // The same click's further requests get nothing.
  EXPECT_EQ(navigate(action("https://example.com/again", true)).openExternally, std::nullopt);
  EXPECT_EQ(open(action("https://example.com/popup", true)), std::nullopt);
  // The next click may open again, a window this time.
  input(500ms);
  EXPECT_EQ(open(action("mailto:someone@example.com", true), 500ms), "mailto:someone@example.com");
  EXPECT_EQ(open(action("mailto:someone@example.com", true), 500ms), std::nullopt);
}

TEST_F(Gate, ARedirectAnswersTheGestureForTwoSeconds) {
  input();
  // The limit is inclusive: exactly 2000ms after the input still counts.
  EXPECT_EQ(navigate(action("https://example.com/a", false, true), 2000ms).openExternally,
            "https://example.com/a");
  // A new input is needed because the first redirect spent the hand-off. From 3000ms to 5001ms is
  // 2001ms, so this refusal comes from the age of the gesture.
  input(3000ms);
  EXPECT_EQ(navigate(action("https://example.com/b", false, true), 5001ms).openExternally,
            std::nullopt);
  // A new window is never a redirect's.
  EXPECT_EQ(open(action("https://example.com/c", false, true), 5001ms), std::nullopt);
}

TEST_F(Gate, OnlyWebAndMailAddressesLeaveEvenOnAGesture) {
  for (const char* url :
       {"file:///etc/passwd", "smb://host/share", "ssh://host", "apt:hello", "data:text/html,x",
        "javascript:alert(1)", "blob:http://127.0.0.1:1/x", "view-source:http://127.0.0.1:1/",
        "quendrix://auth?state=s&token=t", "about:blank"}) {
    input();
    EXPECT_EQ(open(action(url, true)), std::nullopt) << url;
    EXPECT_EQ(navigate(action(url, true)).openExternally, std::nullopt) << url;
  }
  input();
  EXPECT_EQ(navigate(action("file:///home/me/page.html", true)).policy, NavigationPolicy::cancel);
}

TEST_F(Gate, AClickedWindowOfTheLoopbacksPagesGoesToTheDesktopOnce) {
  // Before the click, and for the click's further windows: nothing.
  EXPECT_EQ(open(action("http://127.0.0.1:4567/help", true)), std::nullopt);
  input();
  EXPECT_EQ(open(action("http://127.0.0.1:4567/help", true)), "http://127.0.0.1:4567/help");
  EXPECT_EQ(open(action("http://127.0.0.1:4567/help", true)), std::nullopt);
  for (const char* url : {"https://127.0.0.1:4567/", "http://127.0.0.1:9/other#x"}) {
    input();
    EXPECT_EQ(open(action(url, true)), url);
  }
  // In the window, the loopback's pages stay where they are.
  input();
  EXPECT_EQ(navigate(action("http://127.0.0.1:4567/help", true)), NavigationDecision{});
}

TEST(NavigationPolicy, HandedAddressesNeverCarryTheAccessToken) {
  const std::string engine = "http://127.0.0.1:4567/#5eed0fe2e";
  const std::vector<std::pair<std::string, std::string>> cases{
      {"http://127.0.0.1:4567/#5eed0fe2e", "http://127.0.0.1:4567/"},
      {"http://127.0.0.1:4567/help?x=1#5EED0FE2E", "http://127.0.0.1:4567/help?x=1"},
      {"http://127.0.0.1:4567/#/page?token=5eed0fe2e", "http://127.0.0.1:4567/"},
      // The page's own fragment, as it wrote it.
      {"http://127.0.0.1:4567/help#intro", "http://127.0.0.1:4567/help#intro"},
      {"http://127.0.0.1:4567/help#", "http://127.0.0.1:4567/help#"},
      {"https://example.com/a#5eed0fe", "https://example.com/a#5eed0fe"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
  };
  for (const auto& [url, handed] : cases) {
    EXPECT_EQ(withoutAccessToken(url, engine), handed) << url;
  }
  // An engine address without a token takes nothing out.
  EXPECT_EQ(withoutAccessToken("http://127.0.0.1:4567/#ab", "http://127.0.0.1:4567/"),
            "http://127.0.0.1:4567/#ab");
}

TEST_F(Gate, TheApplicationsOwnLinksAreRoutedOnAGesture) {
  input();
  const auto decision = navigate(action("quendrix://open?view=alerts", true));
  // The link is returned in the third field for the caller to route, while the view's own
  // navigation is cancelled.
  EXPECT_EQ(decision, (NavigationDecision{NavigationPolicy::cancel, std::nullopt,
                                          "quendrix://open?view=alerts"}));
  // Routing is no hand-off: the click may still open one address outside.
  EXPECT_EQ(navigate(action("https://example.com/", true)).openExternally, "https://example.com/");
}

}  // namespace
}  // namespace quendrix::webhost
