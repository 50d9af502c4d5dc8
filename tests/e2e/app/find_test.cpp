// Find in page: Ctrl+F the page leaves alone opens the find bar above the page, which finds as
// the user types, goes through the matches with Enter and Shift+Enter (around at either end)
// and gives the page its keys back at Escape. A page that handles Ctrl+F keeps it.

#include <filesystem>
#include <fstream>

#include "tests/e2e/app/fixture_page_test.h"
#include "tests/e2e/app/toolkit_settings.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;

class Find : public FixturePageTest {
 protected:
  void SetUp() override {
    FixturePageTest::SetUp();
    // A steady cursor: the bar looks the same each time it says the same.
    const std::filesystem::path config = session().environment().at("XDG_CONFIG_HOME");
    writeToolkitSettings(config, "gtk-cursor-blink=false\n");
  }

  // The first row of the white page, going down the window's right side.
  int pageTop(const Image& image) const {
    const int x = window.frame.right() - 40;
    for (int y = window.frame.y; y < window.frame.bottom(); ++y) {
      if (distance(image.at(x, y), Rgb{255, 255, 255}) < 8) {
        return y;
      }
    }
    return -1;
  }

  // Presses the key and waits until the page reports the selection the find moved to.
  Image pressAndSelect(const std::string& key, const std::string& span, const std::string& name) {
    const std::string line = "selection " + span + " quince";
    const std::size_t before = log().count(line);
    EXPECT_TRUE(keyboard().press(key));
    EXPECT_TRUE(log().waitFor(line, before + 1, 10s)) << key << ":\n" << log().text();
    return settle(name);
  }
};

TEST_F(Find, CtrlFFindsAsTypedEnterAndShiftEnterGoRoundAndEscapeGivesThePageItsKeys) {
  startWithPage("find");
  const int top = pageTop(settle("page"));
  ASSERT_GT(top, window.frame.y) << "no page on screen";

  ASSERT_TRUE(keyboard().press("ctrl+f"));
  ASSERT_TRUE(log().waitFor("key ctrl+f", 1, 10s)) << log().text();
  // The entry has the focus: the typing finds (whatever the case) and the page sees none of it.
  ASSERT_TRUE(keyboard().type("QUINCE"));
  ASSERT_TRUE(log().waitFor("selection m1 quince", 1, 10s)) << log().text();
  const Image first = settle("first");
  const int barTop = top;
  const int barBottom = pageTop(first);
  ASSERT_GT(barBottom, barTop + 20) << "no find bar above the page";
  const Rect bar{window.frame.x, barTop, window.frame.width, barBottom - barTop};

  const Image second = pressAndSelect("Return", "m2", "second");
  EXPECT_FALSE(second.same(first, bar)) << "the count stayed at the first match";
  const Image firstAgain = pressAndSelect("shift+Return", "m1", "first-again");
  EXPECT_TRUE(firstAgain.same(first, bar)) << "back at the first match, the bar says otherwise";
  // Before the first match comes the last.
  const Image last = pressAndSelect("shift+Return", "m12", "last");
  EXPECT_FALSE(last.same(first, bar) || last.same(second, bar));
  pressAndSelect("Return", "m1", "around");
  EXPECT_EQ(log().count("key q"), 0u) << "the typing reached the page:\n" << log().text();

  // A word the page does not have: no match, and the bar says so.
  ASSERT_TRUE(keyboard().press("ctrl+a"));
  ASSERT_TRUE(keyboard().type("medlar"));
  const Image none = settle("no-matches");
  EXPECT_FALSE(none.same(first, bar));

  // Escape closes the bar; the page has the focus and its keys again.
  ASSERT_TRUE(keyboard().press("Escape"));
  EXPECT_EQ(log().count("key escape"), 0u) << "the bar's Escape reached the page";
  ASSERT_TRUE(keyboard().press("x"));
  EXPECT_TRUE(log().waitFor("key x", 1, 10s)) << "the page did not get the next key:\n"
                                              << log().text();
  EXPECT_EQ(pageTop(settle("closed")), top) << "the bar stayed";
}

TEST_F(Find, APageThatHandlesCtrlFKeepsItAndLeftAloneItOpensTheBar) {
  startWithPage("find", {"keep"});
  const int top = pageTop(settle("page"));
  ASSERT_TRUE(keyboard().press("ctrl+f"));
  ASSERT_TRUE(log().waitFor("key ctrl+f", 1, 10s)) << log().text();
  // No bar took the focus: the next key is the page's, and nothing moved the page down.
  ASSERT_TRUE(keyboard().press("q"));
  EXPECT_TRUE(log().waitFor("key q", 1, 10s)) << log().text();
  EXPECT_EQ(pageTop(settle("kept")), top) << "a find bar opened";
  EXPECT_EQ(log().count("selection m1 quince"), 0u) << log().text();

  // The page leaves the next Ctrl+F alone: the bar opens and takes the typing.
  ASSERT_TRUE(keyboard().press("ctrl+f"));
  ASSERT_TRUE(log().waitFor("key ctrl+f", 2, 10s)) << log().text();
  ASSERT_TRUE(keyboard().press("q"));
  EXPECT_TRUE(log().waitFor("selection m1 q", 1, 10s)) << log().text();
  EXPECT_GT(pageTop(settle("bar")), top + 20) << "no find bar above the page";
  EXPECT_EQ(log().count("key q"), 1u) << "the typing reached the page:\n" << log().text();
}

}  // namespace
}  // namespace quendrix::e2e
