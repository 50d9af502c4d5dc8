// Quitting is immediate, with a heavy page too: the shell goes at once, and a start right
// after its window has gone becomes the new instance rather than handing its link to the one
// that is going.

#include <iostream>

#include "tests/e2e/app/fixture_page_test.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;

class Quit : public FixturePageTest {};

TEST_F(Quit, WithAHeavyPageTheShellGoesAtOnceAndTheNextStartOpensItsOwnWindow) {
  startWithPage("heavy", {}, "heavy");
  ASSERT_TRUE(keyboard().press("ctrl+q"));
  const auto pressed = std::chrono::steady_clock::now();
  // The page is asked first; once it lets the app quit, the window and the name go at once.
  while (waitForMainWindow(0ms) && std::chrono::steady_clock::now() - pressed < 10s) {
    std::this_thread::sleep_for(5ms);
  }
  // Started while the first is still going: it must not hand over to it.
  auto next = start();
  const auto end = app->waitForEnd(30s);
  ASSERT_TRUE(end) << "the shell did not quit";
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - pressed);
  RecordProperty("quit_ms", static_cast<int>(took.count()));
  std::cout << "the shell with a heavy page was gone " << took.count() << " ms after Ctrl+Q"
            << std::endl;
  EXPECT_EQ(end->reason, runtime::TerminationReason::exit);
  EXPECT_EQ(end->status, 0);
  EXPECT_EQ(app->process().errors(), "") << "the shell wrote to its standard error";

  // What the user sees: the next start runs on, in a window of its own shell, with the page of
  // its own engine.
  const auto shell = next->shell(60s);
  ASSERT_TRUE(shell) << "the next start ran no shell: " << next->process().errors();
  const auto mapped = waitForMainWindowOf(*shell, 60s);
  ASSERT_TRUE(mapped) << "the next start opened no window: " << next->process().errors();
  EXPECT_TRUE(log().waitFor("heavy", 2, 60s)) << "the next start showed no page:\n" << log().text();
  EXPECT_TRUE(next->engine()) << "the next start's shell runs no engine";
  EXPECT_EQ(next->shell(0ms), shell) << "the next start handed over and ended";
  app = std::move(next);
}

}  // namespace
}  // namespace quendrix::e2e
