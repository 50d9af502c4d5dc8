// Spelling is checked in text fields: a misspelt word's context menu offers WebKit's
// suggestions above its usual items.

#include "tests/e2e/app/fixture_page_test.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;

class Spelling : public FixturePageTest {
 protected:
  // Types the word into the page's text area, which has the focus, and opens the context menu
  // on it; the menu's height once it is shown.
  std::optional<int> contextMenuHeight(const std::string& word, const std::string& name) {
    EXPECT_TRUE(keyboard().type(word + " "));
    std::this_thread::sleep_for(500ms);
    // The text area's first line, below the heading.
    const std::optional<int> height = contextMenuHeightAt(45, 175, name);
    EXPECT_TRUE(keyboard().press(std::vector<std::string>{"ctrl+a", "BackSpace"}));
    return height;
  }
};

TEST_F(Spelling, AMisspeltWordsContextMenuOffersSuggestions) {
  startWithPage("window");
  const auto misspelt = contextMenuHeight("helo", "misspelt-context-menu");
  ASSERT_TRUE(misspelt) << "no context menu";
  const auto correct = contextMenuHeight("hello", "correct-context-menu");
  ASSERT_TRUE(correct) << "no context menu";
  // The suggestions and their separator come on top of the same items.
  EXPECT_GT(*misspelt, *correct + 40) << "no suggestions";
}

}  // namespace
}  // namespace quendrix::e2e
