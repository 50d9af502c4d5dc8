// What a screen reader finds in the real window, read over the accessibility bus: the
// application's name, the page's content, and where each dialog of the page opens.

#include <signal.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "tests/e2e/app/fixture_page_test.h"
#include "tests/support/poll.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class Accessibility : public FixturePageTest {
 protected:
  void SetUp() override {
    FixturePageTest::SetUp();
    // The accessibility bus of this session, which the toolkit finds on the session's bus.
    bus_ = std::make_unique<ChildProcess>("/usr/libexec/at-spi-bus-launcher",
                                          std::vector<std::string>{"--launch-immediately"},
                                          session().environment());
    ASSERT_TRUE(bus_->started()) << *bus_->launchError();
    ASSERT_TRUE(testing::pollUntil(
        [&] {
          return runTool("gdbus",
                         {"call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                          "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"},
                         session().environment())
                     .exitStatus == 0;
        },
        20s))
        << bus_->errors();
    setShellVariable("NO_AT_BRIDGE", "0");
  }
  // The toolkit's bridge complains of a dialog's state set once the dialog has gone (a
  // critical of its own, with no frame of the shell's); anything else on the standard error
  // still fails the test.
  void TearDown() override {
    if (app && app->process().running()) {
      if (const auto shell = app->shell(0ms)) {
        ::kill(*shell, SIGTERM);
        const auto end = app->waitForEnd(30s);
        ASSERT_TRUE(end) << "the shell did not end";
        EXPECT_EQ(end->status, 0);
        std::string rest;
        std::istringstream errors(app->process().errors());
        for (std::string line; std::getline(errors, line);) {
          const bool bridge =
              line.find("atk_state_set_contains_state: assertion") != std::string::npos ||
              line.find("g_object_unref: assertion 'G_IS_OBJECT (object)'") != std::string::npos;
          if (!bridge && !line.empty()) {
            rest += line + "\n";
          }
        }
        EXPECT_EQ(rest, "") << "the shell wrote to its standard error";
      }
    }
    app.reset();
    FixturePageTest::TearDown();
    bus_.reset();
  }
  // The helper's answer: the application's name, then what it found.
  std::vector<std::string> read(const std::vector<std::string>& what) {
    std::vector<std::string> arguments{(fs::path(QUENDRIX_E2E_DIR) / "accessible_tree.py")};
    arguments.insert(arguments.end(), what.begin(), what.end());
    const auto run = runTool("/usr/bin/python3", arguments, session().environment(), {}, 40s);
    std::vector<std::string> lines;
    std::string line;
    for (char character : run.output) {
      if (character == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += character;
      }
    }
    lines.resize(std::max<std::size_t>(lines.size(), 2));
    return lines;
  }

 private:
  std::unique_ptr<ChildProcess> bus_;
};

TEST_F(Accessibility, TheApplicationIsNamedAndThePagesContentIsUnderItsWindow) {
  startWithPage("accessible");
  const auto found = read({"text", "Readable heading"});
  EXPECT_EQ(found[0], "Quendrix");
  EXPECT_EQ(found[1], "found") << "the page's heading is not in the window's tree";
}

TEST_F(Accessibility, EveryMenuOfTheBarHasAMnemonic) {
  startWithPage("accessible");
  const auto menus = read({"menus"});
  // Each menu's key binding: its mnemonic, then the key sequence that reaches it.
  EXPECT_EQ(menus, (std::vector<std::string>{"Quendrix", "Quendrix\t<Alt>q;<Alt>q;",
                                             "Edit\t<Alt>e;<Alt>e;", "View\t<Alt>v;<Alt>v;",
                                             "Window\t<Alt>w;<Alt>w;"}));
}

TEST_F(Accessibility, F10PutsTheFocusOnTheFirstMenuItemAndEscapeGivesThePageItsKeys) {
  startWithPage("keys");
  ASSERT_TRUE(keyboard().focus(window.id));
  ASSERT_TRUE(keyboard().press("F10"));
  const auto focus = read({"menu-focus"});
  EXPECT_EQ(focus[0], "Quendrix");
  EXPECT_EQ(focus[1], "menu item\tAbout Quendrix");
  ASSERT_TRUE(keyboard().press("Escape"));
  ASSERT_TRUE(keyboard().press("ctrl+a"));
  EXPECT_TRUE(log().waitFor("key ctrl+a", 1, 10s)) << "the page did not get the next key:\n"
                                                   << log().text();
}

struct DialogCase {
  const char* word;
  const char* focus;  // role and name of the focused control
  const char* answerWithReturn;
  const char* answerWithEscape;
};

class AccessibleDialogs : public Accessibility, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(AccessibleDialogs, OpenOnTheDefaultControlNamedAndReturnTakesItEscapeCancels) {
  const DialogCase& dialog = GetParam();
  startWithPage("accessible", {dialog.word});
  const auto dialogWindow = [&] {
    std::optional<TopWindow> found;
    testing::pollUntil(
        [&] {
          const auto open = windowsOfType("dialog");
          if (!open.empty()) {
            found = open.front();
          }
          return found.has_value();
        },
        30s);
    return found;
  };
  for (const char* key : {"Return", "Escape"}) {
    if (std::string(key) == "Escape") {
      ASSERT_TRUE(keyboard().focus(window.id));
      ASSERT_TRUE(keyboard().press("a"));
    }
    const auto shown = dialogWindow();
    ASSERT_TRUE(shown) << "no " << dialog.word;
    ASSERT_TRUE(keyboard().focus(shown->id));
    const auto focus = read({"focus"});
    EXPECT_EQ(focus[0], "Quendrix");
    EXPECT_EQ(focus[1], dialog.focus) << dialog.word;
    ASSERT_TRUE(keyboard().press(key));
    const std::string answer =
        std::string(key) == "Return" ? dialog.answerWithReturn : dialog.answerWithEscape;
    EXPECT_TRUE(log().waitFor(answer, 1, 10s)) << log().text();
    ASSERT_TRUE(testing::pollUntil([&] { return windowsOfType("dialog").empty(); }, 30s));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AccessibleDialogs,
    ::testing::Values(DialogCase{"alert", "push button\tOK", "alert undefined", "alert undefined"},
                      DialogCase{"confirm", "push button\tOK", "confirm true", "confirm false"},
                      DialogCase{"prompt", "text\tYour name?", "prompt \"Ann\"", "prompt null"}),
    [](const auto& info) { return std::string(info.param.word); });

}  // namespace
}  // namespace quendrix::e2e
