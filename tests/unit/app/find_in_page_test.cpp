/*
 * Plays both sides of the find bar: the tests call the handlers that the fake window holds, as a
 * user's typing would, and the count observer that the fake web view holds, as a finished search
 * would. They then compare the bar's status with the requests recorded in the view's `finds`. A
 * search takes two steps, the text first and its count later, and the status stays empty between
 * them.
 */
#include "app/find_in_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/fake_web_view.h"
#include "tests/support/fake_window.h"

namespace quendrix::app {
namespace {

using Finds = std::vector<std::string>;

class FindInPageBar : public ::testing::Test {
 protected:
  // The members below are built before this body runs, in the order they are declared, so the
  // journal must stay ahead of the fakes that take it and `surface` ahead of `find`. `attach` is a
  // step of its own because it takes the shared pointer to the object, which does not exist while
  // that object is being constructed.
  FindInPageBar() {
    surface->window = window;
    surface->webView = webView;
    find->attach(find);
  }

  std::shared_ptr<testing::Journal> journal = std::make_shared<testing::Journal>();
  std::shared_ptr<testing::FakeWindow> window =
      std::make_shared<testing::FakeWindow>(journal, platform::WindowDescription{});
  std::shared_ptr<testing::FakeWebView> webView = std::make_shared<testing::FakeWebView>(
      journal, platform::WebViewConfiguration{}, std::weak_ptr<platform::WebViewDelegate>{});
  std::shared_ptr<Surface> surface = std::make_shared<Surface>();
  std::shared_ptr<FindInPage> find = std::make_shared<FindInPage>(surface);
};

// With both numbers 0, the first argument alone decides between silence and "No matches". The
// place counts from one.
TEST(FindCountText, SaysNothingNoMatchesOrWhichOfHowMany) {
  EXPECT_EQ(findCountText(false, 0, 0), "");
  EXPECT_EQ(findCountText(true, 0, 0), "No matches");
  EXPECT_EQ(findCountText(true, 3, 12), "3 of 12");
  EXPECT_EQ(findCountText(true, 1, 1), "1 of 1");
}

TEST_F(FindInPageBar, TheBarSearchesAsTypedAndEnterAndShiftEnterGoRoundTheMatches) {
  window->findBarHandlers.next();  // closed: nothing happens
  EXPECT_TRUE(webView->finds.empty());
  find->open();
  EXPECT_TRUE(window->findBarShown);
  EXPECT_EQ(window->findBarStatus, "");

  window->findBarHandlers.changed("word");
  EXPECT_EQ(webView->finds, (Finds{"find word"}));
  EXPECT_EQ(window->findBarStatus, "");  // not counted yet
  webView->findCountObserver(3);
  EXPECT_EQ(window->findBarStatus, "1 of 3");

  const struct {
    bool forward;
    const char* status;
  } steps[] = {{true, "2 of 3"},  {true, "3 of 3"},  {true, "1 of 3"},
               {false, "3 of 3"}, {false, "2 of 3"}, {false, "1 of 3"}};
  for (const auto& step : steps) {
    step.forward ? window->findBarHandlers.next() : window->findBarHandlers.previous();
    EXPECT_EQ(window->findBarStatus, step.status);
  }
  // One search and six steps make seven requests. Entry 1 is the first step forward, entry 4 the
  // first one back; going round the end is still a plain "next".
  EXPECT_EQ(webView->finds.size(), 7u);
  EXPECT_EQ(webView->finds[1], "next");
  EXPECT_EQ(webView->finds[4], "previous");

  // A new text starts at its first match again; a later, smaller count keeps the index inside.
  window->findBarHandlers.next();
  // The step just above moved the place to 2 of 3, so "1 of 5" can only come from a reset.
  window->findBarHandlers.changed("wor");
  EXPECT_EQ(webView->finds.back(), "find wor");
  webView->findCountObserver(5);
  EXPECT_EQ(window->findBarStatus, "1 of 5");
}

TEST_F(FindInPageBar, AMissingWordSaysNoMatchesAndEnterDoesNothing) {
  find->open();
  window->findBarHandlers.changed("absent");
  webView->findCountObserver(0);
  EXPECT_EQ(window->findBarStatus, "No matches");
  window->findBarHandlers.next();
  window->findBarHandlers.previous();
  // Still the single search: with no matches, neither direction sends the view a request.
  EXPECT_EQ(webView->finds, (Finds{"find absent"}));
  EXPECT_EQ(window->findBarStatus, "No matches");
  // Emptied, the entry finds nothing and says nothing.
  window->findBarHandlers.changed("");
  EXPECT_EQ(webView->finds.back(), "finish");
  EXPECT_EQ(window->findBarStatus, "");
}

TEST_F(FindInPageBar, EscapeClosesTheBarAndTakesTheHighlightAway) {
  find->open();
  window->findBarHandlers.changed("word");
  webView->findCountObserver(2);
  window->findBarHandlers.close();
  EXPECT_FALSE(window->findBarShown);
  EXPECT_FALSE(find->isOpen());
  EXPECT_EQ(webView->finds.back(), "finish");
  // A count that comes late changes nothing; opening again finds the kept text anew.
  window->findBarStatus = "untouched";
  // Any update would overwrite the marker text set above, so finding it intact shows that a closed
  // bar ignores the count.
  webView->findCountObserver(7);
  EXPECT_EQ(window->findBarStatus, "untouched");
  find->open();
  EXPECT_EQ(find->query(), "word");
  EXPECT_EQ(webView->finds.back(), "find word");
  webView->findCountObserver(2);
  EXPECT_EQ(window->findBarStatus, "1 of 2");
}

}  // namespace
}  // namespace quendrix::app
