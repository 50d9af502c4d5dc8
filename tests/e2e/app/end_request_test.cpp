// A request to end (SIGTERM, SIGHUP, SIGINT) ends the shell the same way in both modes, with
// any engine: the engine's group is asked to end and killed 3 s later, the shell exits with
// status 0, and nothing of it is left. No thread of the shell lets such a request through,
// not even one a library starts before main.

#include <signal.h>

#include <iostream>
#include <string>

#include "tests/e2e/app/fixture_log.h"
#include "tests/e2e/app/fixture_page_test.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;
using testing::processTree;
using testing::threadSignals;

enum class Mode { app, agent };
enum class Engine { plain, ignoresTerm, childInGroup };

using Row = std::tuple<int, Mode, Engine>;

std::string rowName(const ::testing::TestParamInfo<Row>& info) {
  const auto [signal, mode, engine] = info.param;
  const std::string signalName = signal == SIGTERM ? "Term" : signal == SIGHUP ? "Hup" : "Int";
  const std::string modeName = mode == Mode::app ? "App" : "Agent";
  const std::string engineName = engine == Engine::plain         ? "PlainEngine"
                                 : engine == Engine::ignoresTerm ? "EngineIgnoringTerm"
                                                                 : "ChildInTheEnginesGroup";
  return signalName + modeName + engineName;
}

constexpr std::uint64_t endSignalBits =
    (1ull << (SIGTERM - 1)) | (1ull << (SIGINT - 1)) | (1ull << (SIGHUP - 1));

class RequestToEnd : public FixturePageTest, public ::testing::WithParamInterface<Row> {
 protected:
  void behave(const std::string& name) { std::ofstream(engine() / name) << "yes\n"; }
};

TEST_P(RequestToEnd, EndsTheShellWithZeroAndLeavesNothing) {
  const auto [signal, mode, kind] = GetParam();
  layOut("window");
  if (kind == Engine::ignoresTerm) {
    behave("ignore-term");
    behave("ignore-input");  // so the closing keychain channel does not end it either
  } else if (kind == Engine::childInGroup) {
    behave("grandchild");
  }
  setShellVariable("LD_PRELOAD", QUENDRIX_E2E_EARLY_THREAD);
  // The sanitizer's runtime then is not the first library, which it only warns of.
  setShellVariable("ASAN_OPTIONS", "verify_asan_link_order=0");
  const FixtureLog fixture(engine());
  if (mode == Mode::app) {
    launch();  // the page is painted
  } else {
    fixture.release();
    app = start({"--background"});
  }
  ASSERT_FALSE(HasFatalFailure());
  // The engine listens, with its handlers in place, and has started what it starts.
  ASSERT_TRUE(fixture.waitFor("announced", 60s)) << fixture.text();
  if (kind == Engine::childInGroup) {
    ASSERT_TRUE(fixture.waitFor("grandchild ", 10s)) << fixture.text();
  }
  const auto shell = app->shell();
  ASSERT_TRUE(shell) << app->process().errors();

  bool early = false;
  for (const auto& thread : threadSignals(*shell)) {
    early = early || thread.name == "early-thread";
    EXPECT_EQ(thread.blocked & endSignalBits, endSignalBits)
        << "thread " << thread.thread << " (" << thread.name << ") lets requests to end through";
  }
  EXPECT_TRUE(early) << "the preloaded library started no thread";
  std::vector<pid_t> below = processTree(*shell);
  below.erase(below.begin());
  ASSERT_FALSE(below.empty()) << "no engine below the shell";

  ASSERT_EQ(::kill(*shell, signal), 0);
  const auto sent = std::chrono::steady_clock::now();
  const auto end = app->waitForEnd(10s);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - sent);
  ASSERT_TRUE(end) << "the shell did not end";
  std::cout << rowName({GetParam(), 0}) << ": status " << end->status << " after " << took.count()
            << " ms" << std::endl;
  EXPECT_EQ(end->reason, runtime::TerminationReason::exit);
  EXPECT_EQ(end->status, 0) << "the shell died of the signal";

  std::this_thread::sleep_until(sent + 5s);
  for (const pid_t pid : below) {
    EXPECT_TRUE(processGone(pid)) << commandName(pid) << " (" << pid
                                  << ") outlived the shell by 5 s";
    ::kill(pid, SIGKILL);  // not left behind after a failure
  }
}

INSTANTIATE_TEST_SUITE_P(SignalModeEngine, RequestToEnd,
                         ::testing::Combine(::testing::Values(SIGTERM, SIGHUP, SIGINT),
                                            ::testing::Values(Mode::app, Mode::agent),
                                            ::testing::Values(Engine::plain, Engine::ignoresTerm,
                                                              Engine::childInGroup)),
                         rowName);

}  // namespace
}  // namespace quendrix::e2e
