/*
 * Checks the way from a link's text to an action of the application. classifyLink sorts a link
 * into navigation, sign-in or ignored, while chooseView and firstQueryValue read its query.
 * routeLinks turns a whole list into ordered actions, and navigationScript builds the script text
 * that shows one view. The tables pin exact matching, so a near miss is either ignored or falls
 * back to the overview view.
 */
#include "links/link_routing.h"

#include <gtest/gtest.h>

namespace quendrix::links {
namespace {

TEST(LinkRouting, Classification) {
  struct Case {
    std::string_view link;
    LinkKind kind;
  };
  const Case cases[] = {
      {"quendrix://open", LinkKind::navigation},
      {"quendrix://open?view=alerts", LinkKind::navigation},
      {"quendrix://open/some/path#x", LinkKind::navigation},
      {"quendrix://auth?state=s&token=t", LinkKind::signIn},
      {"quendrix://auth", LinkKind::signIn},
      {"QUENDRIX://open", LinkKind::ignored},
      {"Quendrix://open", LinkKind::ignored},
      {"quendrix://OPEN", LinkKind::ignored},
      {"quendrix://Auth?state=s&token=t", LinkKind::ignored},
      {"quendrix:open", LinkKind::ignored},
      {"quendrix:open?view=alerts", LinkKind::ignored},
      {"quendrix:///open", LinkKind::ignored},
      {"quendrix://other", LinkKind::ignored},
      {"quendrix://opener", LinkKind::ignored},
      {"quendrixx://open", LinkKind::ignored},
      {"https://open/", LinkKind::ignored},
      {"//open", LinkKind::ignored},
      {"", LinkKind::ignored},
      {"quendrix://open?view=%zz", LinkKind::ignored},
      {"quendrix://open?view=a b", LinkKind::ignored},
      {"quendrix://1.2.3.4open", LinkKind::ignored},
      {"quendrix://1.2.3.4.auth?state=s&token=t", LinkKind::ignored},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classifyLink(c.link), c.kind) << c.link;
  }
}

TEST(LinkRouting, ViewChoice) {
  struct Case {
    std::string_view link;
    std::string_view view;
  };
  // The first parameter named view decides, even when its value is absent, empty or unknown; a
  // later valid one is not tried. Names and values are compared after percent-decoding, so
  // al%65rts becomes alerts, since %65 is the letter e. A plus sign is no space and is not
  // trimmed, so alerts+ matches no view.
  const Case cases[] = {
      {"quendrix://open", "overview"},
      {"quendrix://open?", "overview"},
      {"quendrix://open?other=alerts", "overview"},
      {"quendrix://open?view", "overview"},
      {"quendrix://open?view=", "overview"},
      {"quendrix://open?view=alerts", "alerts"},
      {"quendrix://open?view=platforms", "platforms"},
      {"quendrix://open?view=providers", "providers"},
      {"quendrix://open?view=projects", "projects"},
      {"quendrix://open?view=overview", "overview"},
      {"quendrix://open?x=1&view=projects&y=2", "projects"},
      {"quendrix://open?view=alerts&view=projects", "alerts"},
      {"quendrix://open?view&view=projects", "overview"},
      {"quendrix://open?view=&view=projects", "overview"},
      {"quendrix://open?view=nope&view=projects", "overview"},
      {"quendrix://open?View=alerts", "overview"},
      {"quendrix://open?view=Alerts", "overview"},
      {"quendrix://open?view=ALERTS", "overview"},
      {"quendrix://open?view=%20alerts", "overview"},
      {"quendrix://open?view=alerts+", "overview"},
      {"quendrix://open?view=+alerts", "overview"},
      {"quendrix://open?view=al%65rts", "alerts"},
      {"quendrix://open?vi%65w=projects", "projects"},
      {"quendrix://open?view=%61%6C%65%72%74%73", "alerts"},
      {"quendrix://open?view=alerts%3Dx", "overview"},
      {"quendrix://open?view=alerts=x", "overview"},
      {"quendrix://open?view='),alert(1),('", "overview"},
      {"quendrix://open?view=alerts')%3Balert(1)%3B('", "overview"},
      {"quendrix://open?view=%FF", "overview"},
      {"quendrix://open?view=alerts#projects", "alerts"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chooseView(c.link), c.view) << c.link;
  }
}

TEST(LinkRouting, QueryValuesKeepPlusSigns) {
  // Only percent sequences are decoded: the bare + stays, %2B becomes a second + and %20 a space.
  EXPECT_EQ(firstQueryValue("quendrix://auth?state=a+b%2Bc%20d", "state"), "a+b+c d");
  EXPECT_EQ(firstQueryValue("quendrix://auth?state=", "state"), "");
  // Without an equals sign there is no value at all, which differs from the empty value of the row
  // above.
  EXPECT_EQ(firstQueryValue("quendrix://auth?state", "state"), std::nullopt);
  EXPECT_EQ(firstQueryValue("quendrix://auth", "state"), std::nullopt);
  // The explicit length 3 is needed because a plain literal would end at the NUL that %00 decodes
  // to.
  EXPECT_EQ(firstQueryValue("quendrix://auth?state=x%00y", "state"), std::string("x\0y", 3));
}

// An empty query right before a fragment made the URL library read past the end of the link.
TEST(LinkRouting, AnEmptyQueryBeforeAFragmentIsHarmless) {
  for (const char* link : {"quendrix://open?#x", "quendrix://open?#", "quendrix://auth?#"}) {
    EXPECT_EQ(firstQueryValue(link, "view"), std::nullopt) << link;
    // chooseView does not look at the host, so the auth link yields the overview too.
    EXPECT_EQ(chooseView(link), "overview") << link;
  }
}

TEST(LinkRouting, NavigationScript) {
  // Looping over viewNames covers a newly added view without a change here.
  for (auto view : viewNames) {
    EXPECT_EQ(navigationScript(view),
              "window.quendrixGo && window.quendrixGo('" + std::string(view) + "')");
  }
  // An unknown name is replaced by overview, not escaped, so its quote never gets into the script
  // text.
  EXPECT_EQ(navigationScript("x');alert(1);('"),
            "window.quendrixGo && window.quendrixGo('overview')");
}

TEST(LinkRouting, NavigationBeforeSignInInListOrder) {
  const std::vector<std::string> links = {
      "quendrix://auth?state=1&token=a",
      "mailto:someone@example.com",
      "quendrix://open?view=alerts",
      "not a url at all",
      "quendrix://auth?state=2&token=b",
      "QUENDRIX://open?view=projects",
      "quendrix://open?view=projects",
      "quendrix:open?view=providers",
      "quendrix://open",
  };
  // Navigation comes first, though the sign-in with state=1 heads the list; within each kind the
  // list order holds. The four links of other forms yield no action, and a sign-in carries its
  // whole link.
  const std::vector<LinkAction> expected = {
      ShowView{"alerts"},
      ShowView{"projects"},
      ShowView{"overview"},
      SignIn{"quendrix://auth?state=1&token=a"},
      SignIn{"quendrix://auth?state=2&token=b"},
  };
  EXPECT_EQ(routeLinks(links, true), expected);
}

TEST(LinkRouting, NothingBeforeTheEngineAddressIsKnown) {
  const std::vector<std::string> links = {"quendrix://open?view=alerts",
                                          "quendrix://auth?state=1&token=a"};
  // The flag holds back both kinds, navigation as well as sign-in.
  EXPECT_TRUE(routeLinks(links, false).empty());
  EXPECT_TRUE(routeLinks({}, true).empty());
}

}  // namespace
}  // namespace quendrix::links
