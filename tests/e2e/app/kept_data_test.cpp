// Nothing the user did is lost: cookies and what a page stores as it goes survive a quit and a
// new start; a page with unsaved work is asked before the window closes.

#include <filesystem>
#include <iostream>

#include "tests/e2e/app/fixture_log.h"
#include "tests/e2e/app/fixture_page_test.h"

namespace quendrix::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class KeptData : public FixturePageTest {
 protected:
  std::string port() const { return FixtureLog::read(engine() / "port"); }
  bool logged(const std::string& prefix) const {
    for (const std::string& line : log().lines()) {
      if (line.starts_with(prefix)) {
        return true;
      }
    }
    return false;
  }
  // Starts again on the same engine folder, with a fresh log.
  void restart() {
    fs::remove(engine() / "log.txt");
    launch();
  }
};

TEST_F(KeptData, ACookieAndWhatPagehideStoresSurviveQuitAndANewStartOnTheSamePort) {
  startWithPage("storage", {"pagehide"});
  EXPECT_TRUE(logged("stored none")) << log().text();
  EXPECT_TRUE(logged("cookie none")) << log().text();
  const std::string firstPort = port();

  const auto pressed = std::chrono::steady_clock::now();  // the key goes out from here
  ASSERT_TRUE(keyboard().press("ctrl+q"));
  while (waitForMainWindow(0ms) && std::chrono::steady_clock::now() - pressed < 10s) {
    std::this_thread::sleep_for(5ms);
  }
  const auto windowGone = std::chrono::steady_clock::now() - pressed;
  expectCleanEnd(30s);
  const auto ended = std::chrono::steady_clock::now() - pressed;
  const auto ms = [](auto duration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
  };
  RecordProperty("window_gone_ms", static_cast<int>(ms(windowGone)));
  RecordProperty("quit_ms", static_cast<int>(ms(ended)));
  std::cout << "with a page that writes in pagehide: the window was gone " << ms(windowGone)
            << " ms and the shell " << ms(ended) << " ms after Ctrl+Q" << std::endl;
  EXPECT_LT(windowGone, 5s);

  restart();
  EXPECT_EQ(port(), firstPort) << "the engine's origin changed";
  EXPECT_TRUE(logged("stored pagehide-")) << "pagehide's write was lost:\n" << log().text();
  EXPECT_TRUE(logged("cookie session=signed-in")) << "the cookie was lost:\n" << log().text();
}

TEST_F(KeptData, CloseAsksAPageWithUnsavedWorkAndStayKeepsItRunning) {
  startWithPage("storage", {"beforeunload"});
  // The page asks only once the user has clicked in it.
  ASSERT_TRUE(keyboard().click(window.id, 500, 400));
  ASSERT_TRUE(keyboard().press("a"));
  ASSERT_TRUE(log().waitFor("key", 1, 10s)) << log().text();

  ASSERT_TRUE(keyboard().press("ctrl+w"));
  ASSERT_TRUE(log().waitFor("beforeunload", 1, 10s)) << "the page was not asked:\n" << log().text();
  const auto question = waitForWindow("dialog", "Quendrix", 10s);
  ASSERT_TRUE(question) << "no leave-page question";
  settle("leave-question");
  ASSERT_TRUE(keyboard().focus(question->id));
  ASSERT_TRUE(keyboard().press("Escape"));  // Stay
  std::this_thread::sleep_for(3s);
  EXPECT_TRUE(app->process().running()) << "Stay quit the app";
  EXPECT_TRUE(waitForMainWindow(0ms)) << "Stay closed the window";

  ASSERT_TRUE(keyboard().focus(window.id));
  ASSERT_TRUE(keyboard().press("ctrl+q"));
  ASSERT_TRUE(log().waitFor("beforeunload", 2, 10s)) << log().text();
  const auto again = waitForWindow("dialog", "Quendrix", 10s);
  ASSERT_TRUE(again) << "no second leave-page question";
  ASSERT_TRUE(keyboard().focus(again->id));
  ASSERT_TRUE(keyboard().press("alt+l"));  // Leave: Return stays
  expectCleanEnd(30s);
}

}  // namespace
}  // namespace quendrix::e2e
