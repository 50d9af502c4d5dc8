// Engine authors can inspect the page with QUENDRIX_INSPECT=1; with any other value the
// inspector is out of reach.

#include <algorithm>
#include <cctype>
#include <csignal>
#include <fstream>
#include <thread>

#include "tests/e2e/app/fixture_page_test.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;

class Inspection : public FixturePageTest {
 protected:
  // Starts the app with the variable at `value` and waits for its page, painted again.
  void launchWith(const std::string& value) {
    setShellVariable("QUENDRIX_INSPECT", value);
    const std::size_t painted = log().count("ready");
    std::ofstream(engine() / "release") << "go\n";
    app = start();
    const auto mapped = waitForMainWindow();
    ASSERT_TRUE(mapped) << "no window; shell errors: " << app->process().errors();
    window = *mapped;
    ASSERT_TRUE(log().waitFor("ready", painted + 1, 60s)) << log().text();
    ASSERT_TRUE(keyboard().focus(window.id));
  }
  void quitApp() {
    if (const auto shell = app->shell(0ms)) {
      ::kill(*shell, SIGTERM);
    }
    expectCleanEnd(30s);
    app.reset();
  }
  // Opens the context menu on the page's heading; the menu's height once it is shown.
  std::optional<int> contextMenuHeight(const std::string& name) {
    return contextMenuHeightAt(100, 110, name);
  }
};

TEST_F(Inspection, OnlyTheValueOneAddsInspectElementToThePagesContextMenu) {
  layOut("window");
  launchWith("yes");
  const auto off = contextMenuHeight("context-menu-off");
  ASSERT_TRUE(off) << "no context menu";
  quitApp();
  launchWith("1");
  const auto on = contextMenuHeight("context-menu-on");
  ASSERT_TRUE(on) << "no context menu";
  // One more item, and its separator.
  EXPECT_GT(*on, *off + 15) << "no Inspect Element";
}

// Off, the key is the page's alone; on, the page gets it first and then the inspector opens,
// in the window under the page or in one of its own.
struct InspectorKey {
  const char* key;     // as xdotool names it
  const char* logged;  // what the page notes of it
};

class InspectorKeys : public Inspection, public ::testing::WithParamInterface<InspectorKey> {};

TEST_P(InspectorKeys, OpenTheInspectorOnlyWithTheValueOne) {
  const InspectorKey& key = GetParam();
  const auto otherWindows = [this] {
    std::size_t others = 0;
    for (const TopWindow& shown : screen().windows()) {
      others += shown.id != window.id && shown.type == "normal" ? 1 : 0;
    }
    return others;
  };
  // The page's empty lower part, where an attached inspector shows.
  const auto lowerPart = [this] {
    return Rect{window.frame.x + 10, window.frame.y + window.frame.height * 3 / 4,
                window.frame.width - 20, window.frame.height / 4 - 10};
  };
  layOut("window");
  launchWith("0");
  Image before = settle("before-off");
  ASSERT_TRUE(keyboard().press(key.key));
  EXPECT_TRUE(log().waitFor(key.logged, 1, 10s)) << log().text();
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(otherWindows(), 0u) << "an inspector opened";
  EXPECT_TRUE(settle("key-off").same(before, lowerPart())) << "an inspector opened";
  quitApp();

  launchWith("1");
  before = settle("before-on");
  ASSERT_TRUE(keyboard().press(key.key));
  EXPECT_TRUE(log().waitFor(key.logged, 2, 10s)) << log().text();
  waitForScreen(
      [&](const Image& shown) { return !shown.same(before, lowerPart()) || otherWindows() > 0; },
      20s, "key-on");
  EXPECT_TRUE(!capture().same(before, lowerPart()) || otherWindows() > 0) << "no inspector";
  // The inspector's script engine may say a word on standard error as it goes: only the end
  // counts here.
  if (const auto shell = app->shell(0ms)) {
    ::kill(*shell, SIGTERM);
  }
  const auto ended = app->waitForEnd(30s);
  ASSERT_TRUE(ended) << "the shell did not end";
  EXPECT_EQ(ended->reason, runtime::TerminationReason::exit);
  EXPECT_EQ(ended->status, 0);
  app.reset();
}

// On, the engine page's console reaches the shell's log, without the token; off, nothing of it.

INSTANTIATE_TEST_SUITE_P(Keys, InspectorKeys,
                         ::testing::Values(InspectorKey{"ctrl+shift+i", "key ctrl+i"},
                                           InspectorKey{"F12", "key f12"}),
                         [](const auto& info) {
                           return std::string(info.param.key) == "F12" ? "F12" : "CtrlShiftI";
                         });

TEST_F(Inspection, ThePagesConsoleReachesTheLogOnlyWithTheValueOne) {
  const auto endApp = [this] {
    if (const auto shell = app->shell(0ms)) {
      ::kill(*shell, SIGTERM);
    }
    const auto ended = app->waitForEnd(30s);
    EXPECT_TRUE(ended && ended->status == 0) << "the shell did not end well";
    const std::string errors = app->process().errors();
    app.reset();
    return errors;
  };
  layOut("window", {"console"});
  launchWith("");
  ASSERT_TRUE(log().waitFor("logged", 1, 10s)) << log().text();
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(endApp(), "");

  launchWith("1");
  ASSERT_TRUE(log().waitFor("logged", 2, 10s)) << log().text();
  std::this_thread::sleep_for(1s);
  const std::string errors = endApp();
  EXPECT_NE(errors.find("page: hello\n"), std::string::npos) << errors;
  const std::size_t fragment = errors.find("page: fragment");
  ASSERT_NE(fragment, std::string::npos) << errors;
  const std::string line = errors.substr(fragment, errors.find('\n', fragment) - fragment);
  // The token is 32 or more hexadecimal digits: not even 8 of them in a row remain.
  std::size_t run = 0;
  std::size_t longest = 0;
  for (const char c : line) {
    run = std::isxdigit(static_cast<unsigned char>(c)) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_LT(longest, 8u) << line;
}

}  // namespace
}  // namespace quendrix::e2e
