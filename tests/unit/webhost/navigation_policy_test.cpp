#include "webhost/navigation_policy.h"

#include <gtest/gtest.h>

namespace quendrix::webhost {
namespace {

TEST(NavigationPolicy, Rows) {
  enum Outcome { allow, cancelAndOpen };
  struct Case {
    std::optional<std::string_view> url;
    Outcome outcome;
  };
  const Case cases[] = {
      // 1: no URL
      {std::nullopt, allow},
      // 2: system settings, whatever follows
      {"x-apple.systempreferences:com.apple.preference.security", cancelAndOpen},
      {"x-apple.systempreferences://127.0.0.1/", cancelAndOpen},
      {"X-Apple.systempreferences:x", allow},
      // 3: no scheme
      {"", allow},
      {"relative/path", allow},
      {"//example.com/x", allow},
      {"#top", allow},
      // 4: web addresses on the loopback address, any port, path, fragment or scheme variant
      {"http://127.0.0.1:4567/#0a1b", allow},
      {"http://127.0.0.1:9999/other?x=1", allow},
      {"https://127.0.0.1/", allow},
      {"http://127.0.0.1/", allow},
      {"httpx://127.0.0.1/", allow},
      {"http://user@127.0.0.1:80/", allow},
      {"http://127.0.0.1:80/a|b?c[]=1", allow},
      // 5: web addresses anywhere else, or without a host
      {"http://localhost:4567/", cancelAndOpen},
      {"http://127.0.0.1.example.com/", cancelAndOpen},
      {"http://127.0.0.1.example.com:80/#ab", cancelAndOpen},
      {"https://127.0.0.1x/", cancelAndOpen},
      {"http://127.0.0.1:80x/", cancelAndOpen},
      {"http://127.0.0.10/", cancelAndOpen},
      {"http://127.0.0.2/", cancelAndOpen},
      {"http://[::1]:80/", cancelAndOpen},
      {"https://example.com/page", cancelAndOpen},
      // what an embedded frame loads is judged the same way: by its URL alone
      {"https://ads.example.com/frame.html?id=1", cancelAndOpen},
      {"http://example.com#@127.0.0.1", cancelAndOpen},
      {"http://127.0.0.1@example.com/", cancelAndOpen},
      {"http:127.0.0.1", cancelAndOpen},
      {"httpfoo://example.com/", cancelAndOpen},
      {"HTTP://example.com/", allow},
      {"http://example.com/a|b", cancelAndOpen},
      {"http://127.0.0.1 .example.com/", cancelAndOpen},
      {"http://127.0.0.1\\@example.com/", cancelAndOpen},
      // 6: anything else stays in the view
      {"quendrix://open?view=alerts", allow},
      {"mailto:someone@example.com", allow},
      {"about:blank", allow},
      {"data:text/html,<b>hi</b>", allow},
      {"file:///etc/passwd", allow},
  };
  for (const auto& c : cases) {
    const auto decision = decideNavigation(c.url);
    const std::string label(c.url.value_or("<none>"));
    if (c.outcome == allow) {
      EXPECT_EQ(decision, (NavigationDecision{platform::NavigationPolicy::allow, std::nullopt}))
          << label;
    } else {
      EXPECT_EQ(decision,
                (NavigationDecision{platform::NavigationPolicy::cancel, std::string(*c.url)}))
          << label;
    }
  }
}

TEST(NavigationPolicy, PolicyValues) {
  EXPECT_EQ(static_cast<int>(platform::NavigationPolicy::cancel), 0);
  EXPECT_EQ(static_cast<int>(platform::NavigationPolicy::allow), 1);
}

TEST(NavigationPolicy, NewWindowsAlwaysGoOutside) {
  EXPECT_EQ(newWindowTarget(std::nullopt), std::nullopt);
  EXPECT_EQ(newWindowTarget("http://127.0.0.1:4567/#ab"), "http://127.0.0.1:4567/#ab");
  EXPECT_EQ(newWindowTarget("quendrix://open"), "quendrix://open");
  EXPECT_EQ(newWindowTarget("about:blank"), "about:blank");
}

}  // namespace
}  // namespace quendrix::webhost
