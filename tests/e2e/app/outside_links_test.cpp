// Web addresses of other hosts leave the window for the user's browser; the page stays where
// it was and no window is ever made for it.

#include "tests/e2e/app/demo_app_test.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;

class OutsideLinks : public DemoAppTest {};

TEST_F(OutsideLinks, GoToTheDefaultBrowserAndThePageStays) {
  ASSERT_TRUE(page->show("platforms"));
  ASSERT_TRUE(journal().waitFor("view", {{"view", "platforms"}}));

  ASSERT_TRUE(page->activate("outside-link"));
  EXPECT_TRUE(waitForOpened("https://example.com/", 30s)) << "opened: " << opened();

  // window.open: to the browser as well, and no second window.
  ASSERT_TRUE(page->activate("outside-open"));
  EXPECT_TRUE(waitForOpened("https://www.iana.org/help/example-domains", 30s))
      << "opened: " << opened();
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(windowsOfType("normal").size(), 1u);
  EXPECT_TRUE(windowsOfType("dialog").empty());
  EXPECT_EQ(opened(), "https://example.com/\nhttps://www.iana.org/help/example-domains\n");
  EXPECT_EQ(journal().find("page-load").size(), 1u) << "the page was left or reloaded";
  settle("platforms-after-links");
}

}  // namespace
}  // namespace quendrix::e2e
