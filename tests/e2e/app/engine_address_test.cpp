// What the engine prints before its address: lines that only look like one are passed over,
// and an engine that names no address in time is told of in the log.

#include <fstream>
#include <sstream>

#include "tests/e2e/app/fixture_log.h"
#include "tests/e2e/app/fixture_page_test.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;

std::string describe(const std::optional<runtime::Termination>& end) {
  if (!end) {
    return "running";
  }
  std::ostringstream text;
  text << (end->reason == runtime::TerminationReason::exit ? "exited with status "
                                                           : "ended by signal ")
       << end->status;
  return text.str();
}

class EngineAddress : public FixturePageTest {
 protected:
  // What the engine prints as soon as it listens, before its address.
  void printFirst(const std::string& text) { std::ofstream(engine() / "before-address") << text; }
  // Waits for a line of the shell's standard error that holds `text`.
  bool waitForError(const std::string& text, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (app->process().errors().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= deadline) {
        return false;
      }
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }
};

class OutOfRangePort : public EngineAddress, public ::testing::WithParamInterface<std::string> {};

// A port the web engine cannot take is no address: the real one after it brings the page, and
// the shell runs on.
TEST_P(OutOfRangePort, IsPassedOverAndTheRealAddressBringsThePage) {
  layOut("plain");
  printFirst("listening on http://127.0.0.1:" + GetParam() + "/#ab\n");
  std::ofstream(engine() / "release") << "go\n";
  const auto started = std::chrono::steady_clock::now();
  app = start();
  // Until the page is painted or the shell has ended.
  const auto deadline = started + 40s;
  bool windowSeen = false;
  const auto painted = [&] { return FixtureLog(engine()).last("ready ").has_value(); };
  while (!painted() && app->process().running() && std::chrono::steady_clock::now() < deadline) {
    windowSeen = windowSeen || !windowsOfType("normal").empty();
    std::this_thread::sleep_for(100ms);
  }
  if (!painted()) {
    const double after =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    FAIL() << "window " << (windowSeen ? "shown" : "never shown") << ", page not painted, shell "
           << describe(app->waitForEnd(0ms)) << " " << after << " s after the start; errors:\n"
           << app->process().errors() << "engine:\n"
           << log().text();
  }
  std::this_thread::sleep_for(3s);
  EXPECT_TRUE(app->process().running()) << app->process().errors();
  EXPECT_EQ(app->process().errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Ports, OutOfRangePort,
                         ::testing::Values("111159", "99999999999999999999", "0", "08080"));

// An engine that names only a host the shell does not take leaves the starting page; after a
// while the log says so, quoting that line without its token, and the page still comes when
// the address does.
TEST_F(EngineAddress, NoAddressInTimeIsLoggedWithTheLastLineThatLookedLikeOne) {
  layOut("plain");
  printFirst(
      "booting\n"
      "listening on http://localhost:4567/#5eed0fe2e\n"
      "still booting\n");
  const auto started = std::chrono::steady_clock::now();
  app = start();
  const auto mapped = waitForMainWindow(30s);
  ASSERT_TRUE(mapped) << app->process().errors();
  const std::string expected =
      "quendrix: shell: the engine has printed no address in 15 s; the last line that looked "
      "like one: listening on http://localhost:4567/#(token)\n";
  ASSERT_TRUE(waitForError(expected, 40s)) << app->process().errors();
  const auto waited = std::chrono::steady_clock::now() - started;
  std::printf("the log line came %.1f s after the start\n",
              std::chrono::duration<double>(waited).count());
  EXPECT_GE(waited, 15s);
  EXPECT_EQ(app->process().errors(), expected);
  EXPECT_EQ(app->process().errors().find("5eed0fe2e"), std::string::npos);

  // The page was waiting, not given up.
  FixtureLog(engine()).release();
  EXPECT_TRUE(FixtureLog(engine()).waitFor("ready ", 30s)) << log().text();
  ASSERT_TRUE(keyboard().focus(mapped->id));
  ASSERT_TRUE(keyboard().press("ctrl+q"));
  const auto end = app->waitForEnd(30s);
  ASSERT_TRUE(end) << "the shell did not end";
  EXPECT_EQ(end->status, 0);
  EXPECT_EQ(app->process().errors(), expected) << "more than the one line in the log";
  app.reset();
}

}  // namespace
}  // namespace quendrix::e2e
