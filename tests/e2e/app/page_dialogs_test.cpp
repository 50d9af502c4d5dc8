// The page's dialogs are the shell's own and never hold it: Quit, Close and the session's end
// act while one is open, a huge message stays small, and a page that will not stop can be told
// to.

#include <signal.h>

#include <fstream>

#include "tests/e2e/app/fixture_page_test.h"
#include "tests/e2e/app/window_close.h"
#include "tests/support/poll.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;
using testing::pollUntil;

// Dialogs are told apart from outside, by window type and id in the list of top windows. A test
// that has just answered one passes its id on, so that the old window is not taken for the next.
class PageDialogs : public FixturePageTest {
 protected:
  // The first dialog on screen other than `other`, once mapped.
  std::optional<TopWindow> waitForDialog(unsigned long other = 0,
                                         std::chrono::milliseconds limit = 30s) {
    std::optional<TopWindow> found;
    // The result is not needed here: found stays empty unless a dialog matched, so running out of
    // time comes back as nullopt.
    pollUntil(
        [&] {
          for (const TopWindow& dialog : windowsOfType("dialog")) {
            if (dialog.id != other) {
              found = dialog;
              return true;
            }
          }
          return false;
        },
        limit);
    return found;
  }
  bool waitForNoDialog() {
    return pollUntil([&] { return windowsOfType("dialog").empty(); }, 30s);
  }
  // The engine is a process of its own, so the shell's end does not prove that it left too.
  // Callers read its id while the app still runs and check it only after the end.
  void expectEngineGone(pid_t engine) {
    EXPECT_TRUE(pollUntil([&] { return processGone(engine); }, 10s)) << "the engine stayed";
  }
  // Kilobytes of the shell's resident memory.
  static long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("VmRSS:")) {
        // From a line such as "VmRSS:   204800 kB" the six characters of the label are cut off;
        // stol skips the blanks and stops at the unit, which gives 204800.
        return std::stol(line.substr(6));
      }
    }
    return -1;
  }
};

// The parameter is the number of the signal that the test sends to the shell.
class PageDialogsOnSignal : public PageDialogs, public ::testing::WithParamInterface<int> {};

TEST_P(PageDialogsOnSignal, TheSessionsEndWhileAnAlertIsOpenEndsTheShellCleanly) {
  startWithPage("dialogs", {"alert"});
  const auto alert = waitForDialog();
  ASSERT_TRUE(alert) << "no alert appeared";
  EXPECT_EQ(alert->name, "Quendrix");
  const auto engine = app->engine();
  ASSERT_TRUE(engine);
  ::kill(*app->shell(), GetParam());
  expectCleanEnd(10s);
  expectEngineGone(*engine);
}

INSTANTIATE_TEST_SUITE_P(Signals, PageDialogsOnSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT));

TEST_F(PageDialogs, TheApplicationsQuitActionWhileAnAlertIsOpenEndsTheShellCleanly) {
  startWithPage("dialogs", {"alert"});
  ASSERT_TRUE(waitForDialog()) << "no alert appeared";
  const auto engine = app->engine();
  ASSERT_TRUE(engine);
  // GTK puts the application's actions on the session bus, so this reaches quit without any window
  // or key that the open alert could hold back. The empty list means that the action takes no
  // parameter, and the session's environment leads gdbus to the private bus.
  const auto run = runTool(
      "gdbus",
      {"call", "--session", "--dest", "app.quendrix.Quendrix", "--object-path",
       "/app/quendrix/Quendrix", "--method", "org.gtk.Actions.Activate", "quit", "[]", "{}"},
      session().environment());
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  expectCleanEnd(10s);
  expectEngineGone(*engine);
}

class PageDialogsOnKey : public PageDialogs, public ::testing::WithParamInterface<const char*> {};

TEST_P(PageDialogsOnKey, QuitAndCloseActInTheAlertItself) {
  startWithPage("dialogs", {"alert"});
  const auto alert = waitForDialog();
  ASSERT_TRUE(alert) << "no alert appeared";
  // The focus goes to the alert and not to the main window, so the shortcut has to work from
  // inside the dialog.
  ASSERT_TRUE(keyboard().focus(alert->id));
  ASSERT_TRUE(keyboard().press(GetParam()));
  expectCleanEnd(10s);
}

INSTANTIATE_TEST_SUITE_P(Keys, PageDialogsOnKey, ::testing::Values("ctrl+q", "ctrl+w"));

TEST_F(PageDialogs, TheWindowsCloseButtonActsWhileAnAlertIsOpen) {
  startWithPage("dialogs", {"alert"});
  ASSERT_TRUE(waitForDialog()) << "no alert appeared";
  // The request names the main window's id, although the alert is the window in front.
  ASSERT_TRUE(askToClose(session().display(), window.id));
  expectCleanEnd(10s);
}

TEST_F(PageDialogs, AnAlertOfFiftyMillionCharactersStaysSmallAndEndsOnTheSessionsEnd) {
  startWithPage("dialogs", {"big"});
  // Twice the usual wait, because the message is so large.
  const auto alert = waitForDialog(0, 60s);
  ASSERT_TRUE(alert) << "no alert appeared";
  settle("big-alert");
  const pid_t shell = *app->shell();
  const long kilobytes = residentKilobytes(shell);
  std::cout << "[ figure ] shell resident memory with the large alert open: " << kilobytes / 1024
            << " MB\n";
  // Both sides are in kilobytes, so the limit is 1 GiB; 204800 would pass and be printed above as
  // 200 MB.
  EXPECT_LT(kilobytes, 1024 * 1024);
  const auto asked = std::chrono::steady_clock::now();
  ::kill(shell, SIGTERM);
  expectCleanEnd(5s);
  std::cout << "[ figure ] SIGTERM to the end with the large alert open: "
            << std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - asked)
                   .count()
            << " ms\n";
}

TEST_F(PageDialogs, APageThatAlertsWithoutEndIsToldToStopAndQuitStillQuits) {
  startWithPage("dialogs", {"loop"});
  // Three dismissed one by one; the fourth offers to show no more.
  unsigned long last = 0;
  // An alert just dismissed may still be listed when the next wait begins, so each pass asks for
  // an id other than the last. With last at 0 the first pass takes whichever dialog comes.
  for (int i = 0; i < 3; ++i) {
    const auto alert = waitForDialog(last);
    ASSERT_TRUE(alert) << "alert " << i << " did not appear";
    last = alert->id;
    ASSERT_TRUE(keyboard().focus(alert->id));
    ASSERT_TRUE(keyboard().press("Return"));
  }
  const auto fourth = waitForDialog(last);
  ASSERT_TRUE(fourth) << "the fourth alert did not appear";
  settle("no-more-offered");
  ASSERT_TRUE(keyboard().focus(fourth->id));
  ASSERT_TRUE(keyboard().press("alt+d"));
  ASSERT_TRUE(waitForNoDialog()) << "the choice did not end the alerts";
  // The wait above could also be met by the short gap between two alerts. Only a second look after
  // a pause shows that the loop has ended.
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(windowsOfType("dialog").empty()) << "another alert came";

  ASSERT_TRUE(keyboard().focus(window.id));
  ASSERT_TRUE(keyboard().press("ctrl+q"));
  expectCleanEnd(10s);
}

TEST_F(PageDialogs, ConfirmAndPromptAreTheShellsOwnAndAnswerExactly) {
  startWithPage("dialogs");
  // A failed ASSERT leaves only this lambda, which therefore returns nothing; the checks of the
  // log after each call still run.
  const auto ask = [&](const std::vector<std::string>& confirmKeys,
                       const std::vector<std::string>& promptKeys) {
    ASSERT_TRUE(keyboard().focus(window.id));
    ASSERT_TRUE(keyboard().press("a"));
    const auto confirm = waitForDialog();
    ASSERT_TRUE(confirm) << "no confirmation";
    // Titled with the application's name: neither the engine's port nor its token.
    EXPECT_EQ(confirm->name, "Quendrix");
    ASSERT_TRUE(keyboard().focus(confirm->id));
    for (const std::string& key : confirmKeys) {
      ASSERT_TRUE(keyboard().press(key));
    }
    // The confirmation may still be on screen for a moment, so its id is left out of the search
    // for the prompt.
    const auto prompt = waitForDialog(confirm->id);
    ASSERT_TRUE(prompt) << "no prompt";
    EXPECT_EQ(prompt->name, "Quendrix");
    ASSERT_TRUE(keyboard().focus(prompt->id));
    for (const std::string& key : promptKeys) {
      ASSERT_TRUE(keyboard().press(key));
    }
    ASSERT_TRUE(waitForNoDialog());
  };
  // End puts the cursor behind the text already in the prompt, so the typed mark is added to it:
  // "Ann" becomes "Ann!". This checks the preset text as well as the typing.
  ask({"Return"}, {"End", "exclam", "Return"});
  EXPECT_TRUE(log().waitFor("confirm true", 1, 10s)) << log().text();
  EXPECT_TRUE(log().waitFor("prompt \"Ann!\"", 1, 10s)) << log().text();
  // Cancelling has answers of its own: false for the confirmation and null, not an empty text, for
  // the prompt.
  ask({"Escape"}, {"Escape"});
  EXPECT_TRUE(log().waitFor("confirm false", 1, 10s)) << log().text();
  EXPECT_TRUE(log().waitFor("prompt null", 1, 10s)) << log().text();
}

TEST_F(PageDialogs, CtrlQWithTheSaveDialogOpenQuits) {
  // Laid out and launched in separate steps, so that report.txt is in place before the app starts.
  layOut("downloads");
  std::ofstream(files() / "report.txt") << "a report\n";
  launch();
  ASSERT_TRUE(keyboard().press("f"));
  const auto save = waitForDialog();
  ASSERT_TRUE(save) << "no save dialog";
  settle("save-dialog");
  ASSERT_TRUE(keyboard().focus(save->id));
  ASSERT_TRUE(keyboard().press("ctrl+q"));
  expectCleanEnd(10s);
}

}  // namespace
}  // namespace quendrix::e2e
