// What goes wrong is recovered: a crashed page comes back, difficult engines neither hang the
// start nor outlive the shell, links that start the app are held, and the engine's diagnostics
// are kept.

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "tests/e2e/app/fixture_log.h"
#include "tests/e2e/app/fixture_page_test.h"

namespace quendrix::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Recovery : public FixturePageTest {
 protected:
  void behave(const std::string& name) { std::ofstream(engine() / name) << "yes\n"; }
  bool killWebProcesses() {
    const auto processes = app->webProcesses();
    for (const pid_t pid : processes) {
      ::kill(pid, SIGKILL);
    }
    return !processes.empty();
  }
  std::optional<pid_t> grandchild() const {
    const auto noted = FixtureLog(engine()).last("grandchild ");
    return noted ? std::optional<pid_t>(std::stoi(*noted)) : std::nullopt;
  }
  // The status page's one line on the window's dark colour, once it is on the screen.
  std::optional<Rect> statusPageLine(const std::string& name) {
    const Rect area = pageArea(window);
    waitForScreen(
        [&](const Image& image) { return statusLine(image, area, darkBackground).has_value(); },
        30s);
    return statusLine(settle(name), area, darkBackground);
  }
  // Clicks the button at the line's end.
  bool clickReloadButton(const Rect& line) {
    return keyboard().click(window.id, line.right() - 25 - window.frame.x,
                            line.y + line.height / 2 - window.frame.y);
  }
  static bool goneWithin(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!processGone(pid)) {
      if (std::chrono::steady_clock::now() >= deadline) {
        return false;
      }
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
};

TEST_F(Recovery, ACrashedPageComesBackOnceByItselfThenWithReload) {
  startWithPage("storage");
  ASSERT_TRUE(killWebProcesses()) << "no web process below the shell";
  EXPECT_TRUE(log().waitFor("ready", 2, 5s)) << "the page did not come back:\n" << log().text();

  // Again within 30 s: the status page stays until Reload.
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(killWebProcesses());
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(log().count("ready"), 2u) << "reloaded by itself again:\n" << log().text();
  settle("page-stopped");
  ASSERT_TRUE(keyboard().focus(window.id));
  ASSERT_TRUE(keyboard().press("ctrl+r"));
  EXPECT_TRUE(log().waitFor("ready", 3, 10s)) << "Reload did not bring it back:\n" << log().text();
}

// The status page a second crash leaves has a Reload button, which brings the page back.
TEST_F(Recovery, TheCrashStatusPagesReloadButtonBringsThePageBack) {
  startWithPage("storage");
  ASSERT_TRUE(killWebProcesses());
  ASSERT_TRUE(log().waitFor("ready", 2, 10s)) << log().text();
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(killWebProcesses());
  const auto line = statusPageLine("crash-reload-button");
  ASSERT_TRUE(line) << "no status page; see " << screenshots();
  EXPECT_EQ(log().count("ready"), 2u) << log().text();
  ASSERT_TRUE(clickReloadButton(*line));
  EXPECT_TRUE(log().waitFor("ready", 3, 15s)) << "the button did not bring the page back:\n"
                                              << log().text();
}

// An engine's page that cannot be had (its address printed before anything listens there)
// gets the shell's status page in the window's colours, not the web view's error page; its
// Reload brings the page once the engine listens.
TEST_F(Recovery, AFailedLoadShowsTheStatusPageAndReloadTriesAgain) {
  layOut("storage");
  behave("listen-late");
  std::ofstream(engine() / "release") << "go\n";
  app = start();
  const auto mapped = waitForMainWindow();
  ASSERT_TRUE(mapped) << app->process().errors();
  window = *mapped;
  ASSERT_TRUE(log().waitFor("announced", 1, 30s)) << log().text();
  auto line = statusPageLine("page-unreachable");
  ASSERT_TRUE(line) << "no status page in the window's colours; see " << screenshots();
  EXPECT_GT(line->width, 250) << describe(*line);

  // The menu's Reload tries the address again: still nothing there, the status page again.
  ASSERT_TRUE(keyboard().focus(window.id));
  ASSERT_TRUE(keyboard().press("ctrl+r"));
  std::this_thread::sleep_for(2s);
  line = statusPageLine("page-unreachable-again");
  ASSERT_TRUE(line) << "no status page after Reload; see " << screenshots();

  behave("listen");
  ASSERT_TRUE(log().waitFor("listening", 1, 10s)) << log().text();
  ASSERT_TRUE(clickReloadButton(*line));
  EXPECT_TRUE(log().waitFor("ready", 1, 20s)) << "Reload did not bring the page:\n" << log().text();
}

// A page whose web process stops answering gets the question whether to wait or reload; Reload
// brings it back.
TEST_F(Recovery, AHungPageAsksToWaitOrReload) {
  startWithPage("storage");
  const auto processes = app->webProcesses();
  ASSERT_FALSE(processes.empty());
  for (const pid_t pid : processes) {
    ::kill(pid, SIGSTOP);
  }
  // WebKit notices a hang when the page does not answer what it is sent, such as keys.
  ASSERT_TRUE(keyboard().press("a"));
  std::optional<TopWindow> question;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!question && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(keyboard().press("b"));
    const auto dialogs = windowsOfType("dialog");
    if (!dialogs.empty()) {
      question = dialogs.front();
    }
    std::this_thread::sleep_for(500ms);
  }
  ASSERT_TRUE(question) << "no question about the hung page";
  settle("hung-page-question");
  ASSERT_TRUE(keyboard().focus(question->id));
  ASSERT_TRUE(keyboard().press(std::vector<std::string>{"shift+Tab", "Return"}));  // Reload
  EXPECT_TRUE(log().waitFor("ready", 2, 20s)) << "the page did not come back:\n" << log().text();
  for (const pid_t pid : processes) {
    ::kill(pid, SIGKILL);  // ended by the reload already, unless it failed
  }
}

// A page kept busy after the user's input, as a real app is while it saves, gets the question
// 10 s on; Wait keeps the page, its web process and what its script holds, and asks again
// should it still be busy 10 s later; Reload loads the address the page was at again. The
// same whether the user typed into the page or only clicked it.
class HungPage : public Recovery, public ::testing::WithParamInterface<const char*> {
 protected:
  using Clock = std::chrono::steady_clock;
  static constexpr auto busyFor = 25s;

  // The input, into the page, once.
  void give() {
    if (std::string(GetParam()) == "key") {
      ASSERT_TRUE(keyboard().focus(window.id));
      ASSERT_TRUE(keyboard().press("a"));
    } else {
      ASSERT_TRUE(keyboard().click(window.id, 300, 300));
    }
  }
  // The user goes on with the same input into the page that does not answer.
  void giveAgain() {
    for (int i = 0; i < 3; ++i) {
      std::this_thread::sleep_for(700ms);
      if (std::string(GetParam()) == "key") {
        ASSERT_TRUE(keyboard().press("b"));
      } else {
        // Each at a point of its own: a pointer already there would make no motion to wait for.
        ASSERT_TRUE(keyboard().click(window.id, 320 + 20 * i, 300));
      }
    }
  }
  // The token of the page's document, reported as its script turned busy.
  std::optional<std::string> busyToken(std::size_t spell) {
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
      std::vector<std::string> tokens;
      for (const auto& line : log().lines()) {
        if (line.rfind("busy ", 0) == 0) {
          tokens.push_back(line.substr(5));
        }
      }
      if (tokens.size() >= spell) {
        return tokens[spell - 1];
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }
  std::optional<TopWindow> question(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      const auto dialogs = windowsOfType("dialog");
      if (!dialogs.empty()) {
        return dialogs.front();
      }
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }
  bool questionGoneWithin(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!windowsOfType("dialog").empty()) {
      if (Clock::now() >= deadline) {
        return false;
      }
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }
  static double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
};

TEST_P(HungPage, WaitKeepsThePageAndAsksAgainReloadLoadsItsAddressAgain) {
  startWithPage("busy", {GetParam(), std::to_string(busyFor.count())});
  ASSERT_EQ(log().count("at ?inner=1"), 1u) << log().text();
  const auto processes = app->webProcesses();
  ASSERT_FALSE(processes.empty());

  // Wait, twice: the same document in the same process answers once it is done.
  give();
  const auto token = busyToken(1);
  ASSERT_TRUE(token) << "the page did not turn busy:\n" << log().text();
  const auto busy = Clock::now();
  giveAgain();
  auto asked = question(20s);
  ASSERT_TRUE(asked) << "no question about the busy page";
  const double first = since(busy);
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(windowsOfType("dialog").empty()) << "the question went without an answer";
  EXPECT_EQ(app->webProcesses(), processes) << "the web process went before the answer";
  ASSERT_TRUE(keyboard().focus(asked->id));
  ASSERT_TRUE(keyboard().press("Return"));  // Wait, the default
  ASSERT_TRUE(questionGoneWithin(5s));
  const auto waited = Clock::now();
  asked = question(20s);
  ASSERT_TRUE(asked) << "no second question while the page is still busy";
  const double second = since(waited);
  EXPECT_EQ(app->webProcesses(), processes);
  ASSERT_TRUE(keyboard().focus(asked->id));
  ASSERT_TRUE(keyboard().press("Escape"));  // Wait again: dismissed, it keeps the page too
  ASSERT_TRUE(questionGoneWithin(5s));
  EXPECT_TRUE(log().waitFor("alive " + *token, 1, 20s))
      << "the page's document did not live through the wait:\n"
      << log().text();
  EXPECT_EQ(app->webProcesses(), processes) << "the web process changed";
  EXPECT_EQ(log().count("at ?inner=1"), 1u) << log().text();
  std::cout << "[ figures ] " << GetParam() << ": question " << first
            << " s after the page turned busy, "
            << "again " << second << " s after Wait; web process " << processes.front()
            << " before, " << app->webProcesses().front() << " after\n";

  // Reload: the address the page was at, not the engine's first one.
  give();
  ASSERT_TRUE(busyToken(2)) << log().text();
  giveAgain();
  asked = question(20s);
  ASSERT_TRUE(asked) << "no question about the busy page";
  ASSERT_TRUE(keyboard().focus(asked->id));
  ASSERT_TRUE(keyboard().press(std::vector<std::string>{"shift+Tab", "Return"}));  // Reload
  EXPECT_TRUE(log().waitFor("at ?inner=1", 2, 20s)) << "not loaded again:\n" << log().text();
  EXPECT_EQ(log().count("at "), 0u) << "the engine's first address was loaded:\n" << log().text();
  EXPECT_NE(app->webProcesses(), processes);
}

INSTANTIATE_TEST_SUITE_P(Input, HungPage, ::testing::Values("key", "click"));

// An engine that exits 0 before its address gets the stop page (and the log says why); one that
// logs 65,000 bytes first still gets its page.
TEST_F(Recovery, StartingNeverHangs) {
  layOut("storage");
  behave("exit-early");
  std::ofstream(engine() / "release") << "go\n";
  app = start();
  ASSERT_TRUE(waitForMainWindow()) << app->process().errors();
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (app->process().errors().find("the engine ended with status 0") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_NE(app->process().errors().find("quendrix: shell: the engine ended with status 0"),
            std::string::npos)
      << app->process().errors();
  settle("stopped-before-address");
  ::kill(*app->shell(), SIGTERM);
  ASSERT_TRUE(app->waitForEnd(30s));
  app.reset();

  fs::remove(engine() / "exit-early");
  behave("long-log");
  launch();  // the page is painted
}

// Nothing the engine started outlives the shell: not an engine that ignores SIGTERM, nor a
// grandchild that holds its output; and its diagnostics reach the log without its token.
TEST_F(Recovery, NoProcessOfTheEngineOutlivesTheShell) {
  layOut("storage");
  behave("ignore-term");
  behave("ignore-input");
  behave("grandchild");
  behave("boom");
  launch();
  const auto engine = app->engine();
  ASSERT_TRUE(engine);
  const auto child = grandchild();
  ASSERT_TRUE(child) << log().text();

  ASSERT_TRUE(keyboard().press("ctrl+q"));
  const auto end = app->waitForEnd(10s);
  ASSERT_TRUE(end) << "the shell did not end";
  EXPECT_EQ(end->status, 0);
  EXPECT_TRUE(goneWithin(*engine, 5s)) << "the engine outlived the shell";
  EXPECT_TRUE(goneWithin(*child, 5s)) << "the grandchild outlived the shell";
  EXPECT_TRUE(FixtureLog(this->engine()).last("terminated")) << "the engine was not asked";
  const std::string errors = app->process().errors();
  EXPECT_NE(errors.find("quendrix: engine: boom\n"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("5eed0fe2e"), std::string::npos) << errors;
  for (const pid_t pid : {*engine, *child}) {
    ::kill(pid, SIGKILL);  // not left behind after a failure
  }
  app.reset();
}

// The shell's own log never stalls it: with its standard error a pipe nobody reads (a launcher
// that keeps the output and never reads it, a paused terminal) and an engine that floods its
// output, the page loads and links reach it.
TEST_F(Recovery, AnUnreadStandardErrorStallsNothing) {
  layOut("plain");
  behave("flood");
  const auto unread = runtime::Pipe::make();
  prepareShell([unread](runtime::Task& task) { task.setStandardError(unread); });
  std::ofstream(engine() / "release") << "go\n";
  const auto started = std::chrono::steady_clock::now();
  app = start();
  ASSERT_TRUE(FixtureLog(engine()).waitFor("ready ", 20s)) << "the page did not load:\n"
                                                           << log().text();
  std::cout << "page painted "
            << std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - started)
                   .count()
            << " ms after the start, standard error unread" << std::endl;
  const ToolRun open = forward("quendrix://open?view=alerts");
  EXPECT_EQ(open.exitStatus, 0) << open.errors;
  EXPECT_TRUE(log().waitFor("go alerts", 1, 5s)) << "the link was lost:\n" << log().text();
}

// A link that starts the app is held until the page has loaded, then delivered once.
TEST_F(Recovery, ALinkThatStartsTheAppIsDeliveredOnceThePageHasLoaded) {
  layOut("plain");
  std::ofstream(engine() / "release") << "go\n";
  app = start({"quendrix://open?view=alerts"});
  ASSERT_TRUE(waitForMainWindow()) << app->process().errors();
  ASSERT_TRUE(log().waitFor("go alerts", 1, 60s)) << "the link was lost:\n" << log().text();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(log().count("go alerts"), 1u) << log().text();
}

}  // namespace
}  // namespace quendrix::e2e

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;

class StartingLinks : public AppTest {};

// With the demo engine: a view link and a sign-in link that start the app each take effect
// once the page has loaded, the sign-in reaching the engine exactly once.
TEST_F(StartingLinks, ViewAndSignInLinksThatStartTheAppTakeEffectOnce) {
  auto app = start({"quendrix://open?view=alerts", "quendrix://auth?state=s1&token=t1"});
  ASSERT_TRUE(waitForMainWindow()) << app->process().errors();
  EXPECT_TRUE(journal().waitFor("view", {{"view", "alerts"}}, 0, 60s)) << journal().text();
  const auto linked = journal().waitFor("account-link", {{"state", "s1"}}, 0, 30s);
  ASSERT_TRUE(linked) << journal().text();
  EXPECT_TRUE(journal().waitFor("signed-in", {{"linked", true}})) << journal().text();
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(journal().find("account-link").size(), 1u) << journal().text();
  const auto end = quit(*app);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
  EXPECT_EQ(app->process().errors(), "");
}

}  // namespace
}  // namespace quendrix::e2e
