// A system that refuses user namespaces, as an ordinary user meets it: the page's sandbox cannot
// start there, so the shell says so in an error dialog and starts nothing, neither a page nor
// the engine, and ends with status 1 once the dialog is dismissed. Root's sandbox needs no user
// namespace, so the scenario runs as a system user of its own.

#include <signal.h>

#include <algorithm>
#include <iostream>

#include "tests/e2e/app/app_test.h"

namespace quendrix::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SandboxRefused : public AppTest {
 protected:
  void SetUp() override {
    runAsSystemUser();
    AppTest::SetUp();
  }
  void TearDown() override {
    app.reset();
    AppTest::TearDown();
  }
  void layOutFixtureEngine() {
    if (!laidOut_) {
      useFixtureEngine();
      laidOut_ = true;
    }
  }
  // A copy the user can run, wherever the build tree lies.
  fs::path refuse() {
    const fs::path copy = root() / "refuse_user_namespaces";
    if (!fs::exists(copy)) {
      fs::copy_file(QUENDRIX_E2E_REFUSE_USER_NAMESPACES, copy);
    }
    return copy;
  }
  // Starts the shell where the sandbox is refused and waits for its error dialog.
  std::optional<TopWindow> startUntilTheDialog() {
    wrapShell({refuse().string()});
    layOutFixtureEngine();
    app = start();
    // The dialog, or the shell's end without one.
    std::optional<TopWindow> dialog;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!dialog && app->process().running() && std::chrono::steady_clock::now() < deadline) {
      dialog = waitForWindow("dialog", "Quendrix can\u2019t start here", 100ms);
    }
    return dialog;
  }

  // The log (standard error here) has the failure, once, and nothing else.
  void expectTheFailureLoggedOnce() {
    const std::string errors = app->process().errors();
    EXPECT_TRUE(errors.starts_with("quendrix: shell: the web sandbox cannot start: ")) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }

  std::unique_ptr<RunningApp> app;
  bool laidOut_ = false;
};

TEST_F(SandboxRefused, TheErrorDialogShowsNothingStartsAndTheShellEndsWithStatusOne) {
  const auto dialog = startUntilTheDialog();
  ASSERT_TRUE(dialog) << app->process().errors();
  settle("error");
  const auto shell = app->shell();
  ASSERT_TRUE(shell) << "the shell ended with the dialog up";
  EXPECT_EQ(app->engine(), std::nullopt) << "an engine started";
  EXPECT_TRUE(app->webProcesses().empty()) << "a web process started";
  EXPECT_FALSE(waitForWindow("normal", "Quendrix", 0ms)) << "the main window opened";

  ASSERT_TRUE(keyboard().focus(dialog->id));
  ASSERT_TRUE(keyboard().press("Return"));
  const auto end = app->waitForEnd(20s);
  ASSERT_TRUE(end) << "the shell did not end when the dialog was dismissed";
  EXPECT_EQ(end->reason, runtime::TerminationReason::exit);
  EXPECT_EQ(end->status, 1);
  expectTheFailureLoggedOnce();
  EXPECT_FALSE(fs::exists(installation().engine() / "log.txt")) << "the engine ran";
}

// A start that succeeded under a filter that refused nothing tells nothing of a later start under
// one that refuses namespaces, though both run under a filter alike: the later start still
// explains itself.
TEST_F(SandboxRefused, AnEarlierStartThatCouldStartTheSandboxDoesNotSkipTheExplanation) {
  wrapShell({refuse().string(), "--refuse-nothing"});
  layOutFixtureEngine();
  {
    auto first = start();
    ASSERT_TRUE(waitForMainWindow()) << first->process().errors();
    const auto end = quit(*first);
    ASSERT_TRUE(end) << "the first start did not end";
    ASSERT_EQ(end->reason, runtime::TerminationReason::exit) << first->process().errors();
  }
  const auto dialog = startUntilTheDialog();
  const auto shell = app->shell(0ms);
  const auto end = shell ? std::optional<runtime::Termination>() : app->waitForEnd(0ms);
  std::cout << "[ figure ] the start after a successful one: "
            << (dialog ? std::string("the error dialog")
                : end  ? (end->reason == runtime::TerminationReason::uncaughtSignal
                              ? "died of signal "
                              : "ended with status ") +
                            std::to_string(end->status)
                      : std::string("no dialog"))
            << std::endl;
  ASSERT_TRUE(dialog) << app->process().errors();
  ASSERT_TRUE(shell) << "the shell ended with the dialog up";
  ::kill(*shell, SIGTERM);
  const auto ended = app->waitForEnd(10s);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->status, 1);
  expectTheFailureLoggedOnce();
}

// The session's end does not wait for the user: the dialog goes and the status is still 1.
TEST_F(SandboxRefused, TheSessionsEndEndsTheErrorDialogWithStatusOne) {
  const auto dialog = startUntilTheDialog();
  ASSERT_TRUE(dialog) << app->process().errors();
  const auto shell = app->shell();
  ASSERT_TRUE(shell) << "the shell ended with the dialog up";
  ::kill(*shell, SIGTERM);
  const auto end = app->waitForEnd(10s);
  ASSERT_TRUE(end) << "SIGTERM did not end the shell";
  EXPECT_EQ(end->reason, runtime::TerminationReason::exit);
  EXPECT_EQ(end->status, 1);
  expectTheFailureLoggedOnce();
}

}  // namespace
}  // namespace quendrix::e2e
