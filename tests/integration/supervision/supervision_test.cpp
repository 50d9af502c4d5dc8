#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/status_page.h"
#include "tests/support/app_delegate_harness.h"
#include "tests/support/app_delegate_test_access.h"
#include "tests/support/engine_folder.h"
#include "tests/support/process_table.h"

namespace quendrix {
namespace {

using namespace std::chrono_literals;
using app::AppDelegateTestAccess;
using testing::AppDelegateHarness;
using testing::EngineFolder;

constexpr const char* starting = "Starting Quendrix\xE2\x80\xA6";
constexpr const char* stopped = "Quendrix stopped unexpectedly. Quit and open it again.";
constexpr const char* address = "http://127.0.0.1:4321/#c0ffee42";

// The engine is a /bin/sh script; `read` waits on its standard input (the keychain channel)
// without starting another process, until a signal or the end of the channel.
class Supervision : public ::testing::Test {
 protected:
  void start(const std::string& script) {
    folder = std::make_unique<EngineFolder>(script);
    harness = std::make_unique<AppDelegateHarness>(folder->resources());
    harness->launch();
  }

  runtime::Task* engine() const { return AppDelegateTestAccess::engine(*harness->delegate); }

  // Runs the main queue until this many jobs have been posted in all, then drains it.
  void waitForPosts(std::size_t count, std::chrono::milliseconds timeout = 20s) {
    const bool arrived = harness->mainQueue->runUntil(
        [&] { return harness->mainQueue->postedCount() >= count; }, timeout);
    harness->mainQueue->runPending();
    ASSERT_TRUE(arrived) << "posted " << harness->mainQueue->postedCount() << " of " << count;
  }

  // Runs the main queue until the engine's end has been handled there, then drains it.
  void waitForEnd(std::chrono::milliseconds timeout) {
    const bool ended = harness->mainQueue->runUntil(
        [&] { return AppDelegateTestAccess::engineTermination(*harness->delegate).has_value(); },
        timeout);
    harness->mainQueue->runPending();
    ASSERT_TRUE(ended) << "the engine's end was not reported";
  }

  void waitForLoad() {
    ASSERT_TRUE(harness->mainQueue->runUntil([&] { return !webView().requestLoads.empty(); }, 20s));
  }

  testing::FakeWebView& webView() const { return harness->webView(); }

  void TearDown() override {
    // Every engine has ended and been reaped before its termination was reported.
    if (harness && engine()) {
      EXPECT_FALSE(engine()->isRunning());
    }
    EXPECT_EQ(testing::zombieChildren(), std::vector<pid_t>{});
  }

  std::unique_ptr<EngineFolder> folder;
  std::unique_ptr<AppDelegateHarness> harness;
};

TEST_F(Supervision, TheAddressAmongOtherOutputIsLoadedAfterTheStartingPage) {
  start(
      "echo \"$*\" > \"$OUT\"\n"
      "env >> \"$OUT\"\n"
      "printf 'booting\\n'\n"
      "printf '\\377\\376 listening on http://127.0.0.1:4321/#c0ffee42Z, also "
      "http://127.0.0.1:9/#abc\\n'\n"
      "read line\n");
  ASSERT_NE(engine(), nullptr);
  waitForLoad();

  const std::vector<platform::UrlRequest> loads = {{address}};
  EXPECT_EQ(webView().requestLoads, loads);
  EXPECT_EQ(AppDelegateTestAccess::engineURL(*harness->delegate), address);
  const auto startingShown = harness->journal->find("webView.loadHTMLString");
  const auto interfaceLoaded = harness->journal->find("webView.load http");
  ASSERT_TRUE(startingShown && interfaceLoaded);
  EXPECT_LT(*startingShown, *interfaceLoaded);
  EXPECT_EQ(harness->statusMessages(), std::vector<std::string>{starting});

  // The command line and exactly the environment of app mode, the bridge's variable included.
  auto lines = folder->outLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            (folder->resources() / "engine" / "bin" / "quendrix.js").string() + " app --no-open");
  std::vector<std::string> environment(lines.begin() + 1, lines.end());
  std::erase_if(environment, [](const std::string& line) { return line.starts_with("PWD="); });
  std::sort(environment.begin(), environment.end());
  const std::vector<std::string> expected = {
      "HOME=/home/someone", "PATH=/usr/bin:/bin:/usr/sbin:/sbin", "QUENDRIX_KEYCHAIN=app"};
  EXPECT_EQ(environment, expected);

  // Links now reach the page and the engine, once it has loaded.
  harness->delegate->didFinishLoad(std::string(address));
  harness->delegate->openURLs(
      {"quendrix://open?view=providers", "quendrix://auth?state=s&token=t"});
  EXPECT_EQ(webView().scripts.back(), "window.quendrixGo && window.quendrixGo('providers')");
  ASSERT_EQ(harness->http->sent.size(), 1u);
  EXPECT_EQ(harness->http->sent[0].request.url, "http://127.0.0.1:4321/api/account/link");

  ::kill(*engine()->processIdentifier(), SIGKILL);
  waitForPosts(2);
}

TEST_F(Supervision, ExitStatusThreeBeforeAnyOutputShowsTheStopMessage) {
  start("exit 3");
  waitForPosts(2);  // the end of its output and its end
  EXPECT_EQ(harness->statusMessages(), (std::vector<std::string>{starting, stopped}));
  EXPECT_TRUE(webView().requestLoads.empty());
  EXPECT_EQ(AppDelegateTestAccess::engineURL(*harness->delegate), std::nullopt);
  EXPECT_NE(engine(), nullptr);  // kept: nothing is restarted
}

TEST_F(Supervision, ASignalAfterThePageReplacesItAndKeepsTheAddress) {
  start("echo 'ready at http://127.0.0.1:4321/#c0ffee42'\nread line\n");
  waitForLoad();
  harness->journal->clear();
  ::kill(*engine()->processIdentifier(), SIGKILL);
  waitForPosts(2);
  EXPECT_EQ(harness->journal->entries(),
            std::vector<std::string>{"webView.loadHTMLString " + app::statusPage(stopped)});
  EXPECT_EQ(AppDelegateTestAccess::engineURL(*harness->delegate), address);
}

// A clean exit after the address changes nothing; before it, nothing would ever come, so the
// stop page replaces the starting page, as it does for an engine that closes its output first.
TEST_F(Supervision, ACleanExitChangesNothingOnceTheAddressIsKnown) {
  struct Case {
    const char* script;
    std::size_t posts;
    std::vector<std::string> messages;
    std::size_t loads;
  };
  const Case cases[] = {
      {"echo http://127.0.0.1:4321/#c0ffee42\nexit 0", 2, {starting}, 1},
      {"exit 0", 2, {starting, stopped}, 0},
      {"exec >&-\nsleep 0.3\nexit 0", 2, {starting, stopped}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    start(c.script);
    waitForPosts(c.posts);
    EXPECT_EQ(harness->statusMessages(), c.messages);
    EXPECT_EQ(webView().requestLoads.size(), c.loads);
    EXPECT_FALSE(engine()->isRunning());
    harness.reset();
  }
}

TEST_F(Supervision, AnEngineThatClosesItsOutputAndRunsOnShowsTheStopPage) {
  start("exec >&-\nread line\n");
  waitForPosts(1);
  EXPECT_EQ(harness->statusMessages(), (std::vector<std::string>{starting, stopped}));
  EXPECT_TRUE(engine()->isRunning());
  ::kill(*engine()->processIdentifier(), SIGKILL);
  waitForPosts(2);
  EXPECT_EQ(harness->statusMessages(), (std::vector<std::string>{starting, stopped}));
}

// The engine's own lines on its standard error, and what it prints after its address, reach the
// log tagged as its own, never with the token; its requests never do; an unexpected end is noted.
TEST_F(Supervision, TheEnginesDiagnosticsAreLoggedWithoutTheToken) {
  start(
      "echo boom >&2\n"
      "echo 'QXKC {\"id\":1,\"op\":\"set\",\"account\":\"a\",\"value\":\"secret\"}' >&2\n"
      "echo 'listening on http://127.0.0.1:4321/#c0ffee42'\n"
      "read reply\n"
      "echo 'my token is c0ffee42' >&2\n"
      "echo 'after the address'\n"
      "sleep 0.3\n"
      "exit 4\n");
  waitForLoad();
  ASSERT_TRUE(harness->mainQueue->runUntil([&] { return harness->log->lines().size() >= 4; }, 20s));
  harness->mainQueue->runPending();
  auto lines = harness->log->lines();
  std::sort(lines.begin(), lines.end());
  const std::vector<std::string> expected = {"engine: after the address", "engine: boom",
                                             "engine: my token is (token)",
                                             "shell: the engine ended with status 4"};
  EXPECT_EQ(lines, expected);
}

// A burst at the start is kept up to the minute's 1,000 lines, for both streams together, and
// one line tells how many were left out.
TEST_F(Supervision, ABurstOfDiagnosticsKeepsAMinutesLinesAndTellsWhatWasLeftOut) {
  start(
      "i=0\nwhile [ $i -lt 1500 ]; do echo \"line $i\" >&2; i=$((i+1)); done\n"
      "echo 'listening on http://127.0.0.1:4321/#c0ffee42'\n"
      "sleep 0.5\n"
      "exit 4\n");
  ASSERT_TRUE(harness->mainQueue->runUntil(
      [&] {
        return !harness->log->lines().empty() && harness->log->lines().back().starts_with("shell");
      },
      20s));
  harness->mainQueue->runPending();
  std::vector<std::string> expected;
  for (int i = 0; i < 1000; ++i) {
    expected.push_back("engine: line " + std::to_string(i));
  }
  expected.push_back("engine: 500 lines left out");
  expected.push_back("shell: the engine ended with status 4");
  EXPECT_EQ(harness->log->lines(), expected);
}

// What a diagnostic line keeps: the token hidden before the line is cut, and wherever a part of
// it stands; C1 controls, as C0 ones, made spaces.
TEST_F(Supervision, ADiagnosticLineShowsNoPartOfTheTokenAndNoControl) {
  const std::string token = "0123456789abcdef0123456789fedcba";
  std::string script = "echo 'listening on http://127.0.0.1:4321/#" + token + "'\n";
  script += "printf 'x%.0s' $(seq 4084) >&2; echo '" + token + " tail' >&2\n";
  script += "printf 'csi \\302\\233 31m osc \\302\\235 0;t nel \\302\\205 end\\n' >&2\n";
  script += "echo 'cut by the engine: " + token.substr(0, 20) + "' >&2\n";
  script += "sleep 0.3\nexit 4\n";
  start(script);
  ASSERT_TRUE(harness->mainQueue->runUntil([&] { return harness->log->lines().size() >= 4; }, 20s));
  harness->mainQueue->runPending();
  const std::vector<std::string> expected = {
      "engine: " + std::string(4084, 'x') + "(token) tail",
      "engine: csi   31m osc   0;t nel   end",
      "engine: cut by the engine: (token)",
      "shell: the engine ended with status 4",
  };
  EXPECT_EQ(harness->log->lines(), expected);
}

// An engine that has printed no address in 15 s gets one line in the log, quoting the last line
// that looked like one without its token; the starting page stays. One that has given its
// address, or has ended, gets none.
TEST_F(Supervision, NoAddressInFifteenSecondsIsLoggedOnce) {
  struct Case {
    const char* script;
    std::size_t posts;  // what the engine's handlers post before the wait is up
    std::vector<std::string> logged;
    bool notice;           // the last logged line comes when the wait is up
    std::size_t endPosts;  // what a kill then posts: its end, and the end of its output if unread
  };
  const Case cases[] = {
      {"echo 'listening on http://localhost:4567/#c0ffee42'\necho booting\nread line\n",
       1,
       {"shell: the engine has printed no address in 15 s; the last line that looked like one: "
        "listening on http://localhost:4567/#(token)"},
       true,
       2},
      {"echo booting\nread line\n",
       0,
       {"shell: the engine has printed no address in 15 s, nor any line that looked like one"},
       true,
       2},
      {"echo 'at http://127.0.0.1:4321/#c0ffee42'\nread line\n", 1, {}, false, 1},
      {"echo 'on http://localhost:1/#c0ffee42'\nexit 3\n",
       3,
       {"shell: the engine ended with status 3"},
       false,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    start(c.script);
    waitForPosts(c.posts);
    harness->mainQueue->advance(14s);
    harness->mainQueue->advance(999ms);
    const auto before = harness->log->lines();
    harness->mainQueue->advance(1ms);
    EXPECT_EQ(harness->log->lines(), c.logged);
    EXPECT_EQ(before.size() + (c.notice ? 1 : 0), c.logged.size()) << "logged before the time";
    EXPECT_EQ(harness->statusMessages().front(), starting);
    if (engine()->isRunning()) {
      // Counted before the kill: the end may be posted before this thread runs again.
      const std::size_t posted = harness->mainQueue->postedCount();
      ::kill(*engine()->processIdentifier(), SIGKILL);
      waitForPosts(posted + c.endPosts);
      EXPECT_FALSE(engine()->isRunning());
    }
    harness.reset();
  }
}

// An address after more log than the pipe holds at once is still found whole.
TEST_F(Supervision, AnAddressAfterALongLogIsFound) {
  start(
      "i=0\nwhile [ $i -lt 1700 ]; do echo 'GET /assets/app.js 200 1.0ms'; i=$((i+1)); "
      "done\necho 'ready at http://127.0.0.1:4321/#c0ffee42'\nread line\n");
  waitForLoad();
  EXPECT_EQ(webView().requestLoads, std::vector<platform::UrlRequest>{{address}});
  ::kill(*engine()->processIdentifier(), SIGKILL);
  waitForPosts(2);
}

TEST_F(Supervision, QuittingSendsOneTerminationRequestAndShowsNothing) {
  start(
      "trap 'echo term >> \"$OUT\"; exit 143' TERM\n"
      "echo http://127.0.0.1:4321/#c0ffee42\n"
      "read line\n"
      "echo 'end of input' >> \"$OUT\"\n");
  waitForLoad();
  harness->journal->clear();

  // The application reports that it no longer runs while it terminates.
  harness->application->running = false;
  harness->delegate->applicationWillTerminate();
  waitForPosts(2);
  EXPECT_TRUE(harness->journal->entries().empty());
  EXPECT_EQ(folder->outLines(), std::vector<std::string>{"term"});
  EXPECT_FALSE(engine()->isRunning());
}

// Resident and peak memory of this process, in KiB, from /proc/self/status.
long statusField(const std::string& name) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(name + ":")) {
      return std::stol(line.substr(name.size() + 1));
    }
  }
  return -1;
}

TEST_F(Supervision, OutputAfterTheAddressIsDrainedWithoutGrowingMemory) {
  constexpr long megabytes = 50;
  const long before = statusField("VmRSS");
  start("echo http://127.0.0.1:4321/#c0ffee42\nhead -c " + std::to_string(megabytes << 20) +
        " /dev/zero\nexit 0\n");
  // The exit is only seen if the engine was never left blocked on a full pipe. Counting posts
  // would not tell it: what follows the address is posted as diagnostics first.
  waitForEnd(60s);
  const long peak = statusField("VmHWM");
  const long after = statusField("VmRSS");
  std::printf(
      "engine wrote %ld MiB after its address; shell resident %ld KiB before, %ld KiB "
      "after, peak %ld KiB\n",
      megabytes, before, after, peak);
  EXPECT_EQ(webView().requestLoads.size(), 1u);
  EXPECT_EQ(harness->statusMessages(), std::vector<std::string>{starting});
  // Loose: a buffer that kept the output would add at least the 50 MiB written.
  EXPECT_LT(after - before, 24L * 1024);
}

}  // namespace
}  // namespace quendrix
