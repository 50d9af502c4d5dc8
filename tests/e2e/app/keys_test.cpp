// Keys reach the page first: the menu acts only on what the page leaves alone, except Quit and
// Close, which a page can never keep.

#include "tests/e2e/app/fixture_page_test.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;

class Keys : public FixturePageTest {
 protected:
  // Presses the key and waits until the page has reported the key and then its text field.
  void pressAndSee(const std::string& key, const std::string& seen, const std::string& state) {
    const std::size_t keys = log().count("key " + seen);
    const std::size_t states = log().count("state " + state);
    ASSERT_TRUE(keyboard().press(key));
    EXPECT_TRUE(log().waitFor("key " + seen, keys + 1, 10s)) << key << " did not reach the page:\n"
                                                             << log().text();
    EXPECT_TRUE(log().waitFor("state " + state, states + 1, 10s)) << "after " << key << ":\n"
                                                                  << log().text();
  }
};

TEST_F(Keys, APageThatKeepsItsKeysSeesThemAllAndTheMenuLeavesThemButQuitStillQuits) {
  startWithPage("keys", {"keep"});
  // Nothing selected, nothing changed, no reload, the window neither minimised nor hidden.
  const std::string untouched = "9-9 select me";
  for (const auto& [key, seen] : std::vector<std::pair<std::string, std::string>>{
           {"ctrl+a", "ctrl+a"},
           {"ctrl+c", "ctrl+c"},
           {"ctrl+x", "ctrl+x"},
           {"ctrl+v", "ctrl+v"},
           {"ctrl+z", "ctrl+z"},
           {"shift+ctrl+z", "ctrl+shift+z"},
           {"ctrl+y", "ctrl+y"},
           {"ctrl+r", "ctrl+r"},
           {"ctrl+m", "ctrl+m"},
           {"ctrl+h", "ctrl+h"},
           // The menu bar's mnemonics: no menu opens, and the next key is the page's again.
           {"alt+e", "alt+e"},
           {"alt+v", "alt+v"},
           {"ctrl+a", "ctrl+a"},
       }) {
    pressAndSee(key, seen, untouched);
  }
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(log().count("ready"), 1u) << "the page was reloaded:\n" << log().text();
  EXPECT_TRUE(waitForMainWindow(0ms)) << "the window went out of sight";
  settle("kept");

  // A page can never keep the user in.
  ASSERT_TRUE(keyboard().press("ctrl+q"));
  expectCleanEnd(30s);
}

TEST_F(Keys, APageThatLeavesItsKeysGetsWhatTheMenuDoesAndCloseQuits) {
  startWithPage("keys");
  // Select All, Cut, Copy and Paste as the page's field does them.
  pressAndSee("ctrl+a", "ctrl+a", "0-9 select me");
  pressAndSee("ctrl+x", "ctrl+x", "0-0 ");
  pressAndSee("ctrl+v", "ctrl+v", "9-9 select me");
  pressAndSee("ctrl+a", "ctrl+a", "0-9 select me");
  pressAndSee("ctrl+c", "ctrl+c", "0-9 select me");
  ASSERT_TRUE(keyboard().press("End"));
  pressAndSee("ctrl+v", "ctrl+v", "18-18 select meselect me");
  // Undo and Redo are the menu's, on the page's focused field.
  pressAndSee("ctrl+z", "ctrl+z", "9-9 select me");
  pressAndSee("shift+ctrl+z", "ctrl+shift+z", "18-18 select meselect me");
  settle("left-alone");
  ASSERT_TRUE(keyboard().press("ctrl+r"));
  EXPECT_TRUE(log().waitFor("key ctrl+r", 1, 10s)) << log().text();
  EXPECT_TRUE(log().waitFor("ready", 2, 30s)) << "Ctrl+R did not reload:\n" << log().text();
  // F5 is Reload's second key.
  ASSERT_TRUE(keyboard().press("F5"));
  EXPECT_TRUE(log().waitFor("ready", 3, 30s)) << "F5 did not reload:\n" << log().text();

  ASSERT_TRUE(keyboard().focus(window.id));
  ASSERT_TRUE(keyboard().press("ctrl+w"));
  expectCleanEnd(30s);
}

}  // namespace
}  // namespace quendrix::e2e
