// What a screen reader finds in the real window, read over the accessibility bus: the
// application's name, the page's content, the menus' and items' mnemonics, and where each
// dialog of the page and each question of the shell opens.

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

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
  void TearDown() override {
    if (app && app->process().running()) {
      if (const auto shell = app->shell(0ms)) {
        ::kill(*shell, SIGTERM);
        expectEndSilentButForTheBridge(30s);
      }
    }
    app.reset();
    FixturePageTest::TearDown();
    bus_.reset();
  }
  // The toolkit's bridge complains of a dialog's state set once the dialog has gone (a
  // critical of its own, with no frame of the shell's); anything else on the standard error
  // still fails the test.
  void expectEndSilentButForTheBridge(std::chrono::milliseconds limit) {
    const auto end = app->waitForEnd(limit);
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
  // The first dialog on the screen, once one is mapped.
  std::optional<TopWindow> waitForDialog() {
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

constexpr bool gtk4 = std::string_view(QUENDRIX_E2E_TOOLKIT) == "gtk4";

TEST_F(Accessibility, TheApplicationIsNamedAndThePagesContentIsUnderItsWindow) {
  startWithPage("accessible");
  if (gtk4) {
    // GTK 4.8 has no socket for another process's tree (it came in 4.14) and WebKit links
    // none: the web view is in the window's tree with nothing under it.
    const auto found = read({"web-view"});
    EXPECT_EQ(found[0], "Quendrix");
    EXPECT_EQ(found[1], "filler\t0");
    return;
  }
  const auto found = read({"text", "Readable heading"});
  EXPECT_EQ(found[0], "Quendrix");
  EXPECT_EQ(found[1], "found") << "the page's heading is not in the window's tree";
}

TEST_F(Accessibility, EveryMenuOfTheBarHasAMnemonic) {
  startWithPage("accessible");
  if (gtk4) {
    // GTK 4 tells no key of the menu bar's menus: each opens by its mnemonic.
    for (const auto& [key, menu] : std::vector<std::pair<std::string, std::string>>{
             {"alt+q", "Quendrix"}, {"alt+e", "Edit"}, {"alt+v", "View"}, {"alt+w", "Window"}}) {
      ASSERT_TRUE(keyboard().press(key));
      EXPECT_EQ(read({"open-menu"}), (std::vector<std::string>{"Quendrix", menu})) << key;
      ASSERT_TRUE(keyboard().press("Escape"));
      std::this_thread::sleep_for(300ms);
    }
    return;
  }
  const auto menus = read({"menus"});
  // Each menu's key binding: its mnemonic, then the key sequence that reaches it.
  EXPECT_EQ(menus, (std::vector<std::string>{"Quendrix", "Quendrix\t<Alt>q;<Alt>q;",
                                             "Edit\t<Alt>e;<Alt>e;", "View\t<Alt>v;<Alt>v;",
                                             "Window\t<Alt>w;<Alt>w;"}));
}

TEST_F(Accessibility, EveryMenuItemHasAMnemonicOfItsOwnInItsMenu) {
  startWithPage("accessible");
  std::vector<std::string> found;
  if (gtk4) {
    // GTK 4 has the open menu's items alone, and tells no item's mnemonic: only its click.
    found = {"Quendrix"};
    for (const char* key : {"alt+q", "alt+e", "alt+v", "alt+w"}) {
      ASSERT_TRUE(keyboard().press(key));
      const auto open = read({"items"});
      EXPECT_EQ(open[0], "Quendrix");
      found.insert(found.end(), open.begin() + 1, open.end());
      ASSERT_TRUE(keyboard().press("Escape"));
      std::this_thread::sleep_for(300ms);
    }
  } else {
    found = read({"items"});
  }
  ASSERT_EQ(found[0], "Quendrix");
  // "menu<TAB>item<TAB>binding", the binding's first part the item's key in its open menu.
  std::map<std::string, std::map<std::string, std::string>> keysOfMenus;
  std::string all;
  for (std::size_t index = 1; index < found.size(); ++index) {
    all += found[index] + "\n";
    const std::size_t tab = found[index].find('\t');
    const std::size_t second = found[index].find('\t', tab + 1);
    ASSERT_NE(second, std::string::npos) << found[index];
    const std::string menu = found[index].substr(0, tab);
    const std::string item = found[index].substr(tab + 1, second - tab - 1);
    const std::string binding = found[index].substr(second + 1);
    const std::string key = binding.substr(0, binding.find(';'));
    EXPECT_FALSE(item.empty()) << "an item of " << menu << " has no name";
    if (gtk4) {
      EXPECT_EQ(binding, "<Space>") << menu << " > " << item;
      keysOfMenus[menu].emplace(item, item);
      continue;
    }
    EXPECT_FALSE(key.empty()) << menu << " > " << item << " has no mnemonic";
    const auto [taken, fresh] = keysOfMenus[menu].emplace(key, item);
    EXPECT_TRUE(key.empty() || fresh)
        << menu << " > " << item << " shares its mnemonic " << key << " with " << taken->second;
  }
  std::vector<std::string> menus;
  for (const auto& [menu, keys] : keysOfMenus) {
    menus.push_back(menu);
  }
  EXPECT_EQ(menus, (std::vector<std::string>{"Edit", "Quendrix", "View", "Window"})) << all;
  if (gtk4) {
    // The mnemonics are there all the same: in the open Edit menu, F is Find.
    ASSERT_TRUE(keyboard().press("alt+e"));
    ASSERT_EQ(read({"open-menu"})[1], "Edit");
    ASSERT_TRUE(keyboard().press("f"));
    EXPECT_EQ(read({"window-focus"})[1], "entry\tFind in page");
  }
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
  for (const char* key : {"Return", "Escape"}) {
    if (std::string(key) == "Escape") {
      ASSERT_TRUE(keyboard().focus(window.id));
      ASSERT_TRUE(keyboard().press("a"));
    }
    const auto shown = waitForDialog();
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

// The shell's own questions: whether to leave a page that asks to be kept, on Reload and on
// closing the window, and whether to quit while a download runs. Each opens on Stay, its
// buttons named; Return and Escape stay, and the other button, pressed as a screen reader
// presses it, goes on.
enum class Asking { pageWithUnsavedWork, runningDownload };

struct QuestionCase {
  const char* name;
  Asking asking;
  const char* key;  // what puts the question
  std::vector<std::string> buttons;
  const char* other;  // the button that goes on
  bool otherEnds;     // it ends the app; otherwise the page is loaded again
};

class AccessibleQuestions : public Accessibility,
                            public ::testing::WithParamInterface<QuestionCase> {
 protected:
  void start() {
    if (GetParam().asking == Asking::pageWithUnsavedWork) {
      startWithPage("storage", {"beforeunload"});
      // The page asks only once the user has clicked in it.
      ASSERT_TRUE(keyboard().click(window.id, 500, 400));
      return;
    }
    layOut("downloads");
    std::ofstream(files() / "report.txt") << std::string(1 << 20, 'x');
    std::ofstream(session().configFolder() / "user-dirs.dirs")
        << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
    fs::create_directories(session().home() / "Downloads");
    launch();
    // Cut off halfway, the download runs until the test ends.
    ASSERT_TRUE(keyboard().press("c"));
    const auto save = waitForDialog();
    ASSERT_TRUE(save) << "no save dialog";
    ASSERT_TRUE(keyboard().focus(save->id));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(keyboard().press("Return"));
    ASSERT_TRUE(testing::pollUntil([&] { return windowsOfType("dialog").empty(); }, 30s));
  }
  // The same page answers a key, loaded once: the page that asks is asked again only after
  // the user's next key in it.
  void expectThePageStayed() {
    const bool unsaved = GetParam().asking == Asking::pageWithUnsavedWork;
    const std::string line = unsaved ? "key" : "here";
    const std::size_t before = log().count(line);
    ASSERT_TRUE(keyboard().focus(window.id));
    ASSERT_TRUE(keyboard().press(unsaved ? "a" : "s"));
    ASSERT_TRUE(log().waitFor(line, before + 1, 10s)) << "the page is gone:\n" << log().text();
    EXPECT_EQ(log().count("ready"), 1u) << "the page was loaded again:\n" << log().text();
  }
  std::optional<TopWindow> ask() {
    EXPECT_TRUE(keyboard().focus(window.id));
    EXPECT_TRUE(keyboard().press(GetParam().key));
    const auto shown = waitForDialog();
    EXPECT_TRUE(shown) << "no question after " << GetParam().key;
    if (shown) {
      EXPECT_TRUE(keyboard().focus(shown->id));
    }
    return shown;
  }
};

TEST_P(AccessibleQuestions, OpenOnStayNamedReturnEscapeAndAltSStayTheOtherButtonGoesOn) {
  const QuestionCase& question = GetParam();
  ASSERT_NO_FATAL_FAILURE(start());
  // Stay's mnemonic stays too.
  for (const char* key : {"Return", "Escape", "alt+s"}) {
    ASSERT_NO_FATAL_FAILURE(expectThePageStayed());
    ASSERT_TRUE(ask());
    const auto focus = read({"focus"});
    EXPECT_EQ(focus[0], "Quendrix");
    EXPECT_EQ(focus[1], "push button\tStay");
    auto buttons = read({"buttons"});
    buttons.erase(buttons.begin());
    EXPECT_EQ(buttons, question.buttons);
    ASSERT_TRUE(keyboard().press(key));
    ASSERT_TRUE(testing::pollUntil([&] { return windowsOfType("dialog").empty(); }, 30s))
        << key << " left the question open";
    EXPECT_TRUE(app->process().running()) << key << " ended the app";
    EXPECT_TRUE(waitForMainWindow(0ms)) << key << " closed the window";
  }
  ASSERT_NO_FATAL_FAILURE(expectThePageStayed());
  ASSERT_TRUE(ask());
  EXPECT_EQ(read({"press", question.other})[1], "pressed");
  if (question.otherEnds) {
    expectEndSilentButForTheBridge(30s);
  } else {
    EXPECT_TRUE(log().waitFor("ready", 2, 30s)) << "the page was not left:\n" << log().text();
  }
}

INSTANTIATE_TEST_SUITE_P(Questions, AccessibleQuestions,
                         ::testing::Values(QuestionCase{"LeavingOnReload",
                                                        Asking::pageWithUnsavedWork,
                                                        "ctrl+r",
                                                        {"Stay", "Leave"},
                                                        "Leave",
                                                        false},
                                           QuestionCase{"LeavingOnClose",
                                                        Asking::pageWithUnsavedWork,
                                                        "ctrl+w",
                                                        {"Stay", "Leave"},
                                                        "Leave",
                                                        true},
                                           QuestionCase{"QuittingDuringADownload",
                                                        Asking::runningDownload,
                                                        "ctrl+q",
                                                        {"Quit", "Stay"},
                                                        "Quit",
                                                        true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quendrix::e2e
