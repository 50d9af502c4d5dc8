#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/status_page.h"
#include "tests/support/app_delegate_harness.h"
#include "tests/support/app_delegate_test_access.h"
#include "webhost/navigation_policy.h"

namespace quendrix {
namespace {

using namespace std::chrono_literals;
using app::AppDelegateTestAccess;
using platform::WebProcessEnd;
using testing::AppDelegateHarness;

constexpr const char* address = "http://127.0.0.1:4321/#c0ffee42";
const std::string starting(app::startingMessage);
const std::string pageStopped(app::pageStoppedMessage);
const std::string stopped(app::stoppedMessage);

// The app with the engine's page shown.
struct ShownPage : AppDelegateHarness {
  ShownPage() {
    launch();
    AppDelegateTestAccess::engineAddressFound(*delegate, address);
  }
  std::size_t loads() const { return webView().requestLoads.size(); }
};

TEST(PageRecovery, OneAutomaticReloadThenTheStatusPageStaysUntilReload) {
  ShownPage app;
  ASSERT_EQ(app.loads(), 1u);

  // The first crash: the status page, then the engine's page again by itself.
  app.delegate->webProcessEnded(WebProcessEnd::crashed);
  EXPECT_EQ(app.statusMessages(), (std::vector<std::string>{starting, pageStopped}));
  EXPECT_EQ(app.loads(), 2u);

  // Again within 30 s: the status page stays, and Reload tries the page again.
  *app.clock += 29s;
  app.delegate->webProcessEnded(WebProcessEnd::exceededMemory);
  EXPECT_EQ(app.statusMessages().back(), pageStopped);
  EXPECT_EQ(app.loads(), 2u);
  app.delegate->performMenuAction(platform::MenuAction::reload);
  EXPECT_EQ(app.loads(), 3u);
  EXPECT_EQ(app.webView().requestLoads.back().url, address);
  EXPECT_EQ(app.webView().reloads, 0);

  // Later than 30 s after the last automatic reload, a crash is reloaded by itself once more.
  *app.clock += 2s;
  app.delegate->webProcessEnded(WebProcessEnd::crashed);
  EXPECT_EQ(app.loads(), 4u);

  // A process the shell ended itself is no crash.
  app.delegate->webProcessEnded(WebProcessEnd::endedByOwner);
  EXPECT_EQ(app.loads(), 4u);
  EXPECT_EQ(app.statusMessages().size(), 4u);
}

// Reload on a status page shows it again (loaded from bytes, it would reload as nothing), and
// a crash there only shows it again.
TEST(PageRecovery, StatusPagesAreShownAgain) {
  AppDelegateHarness app;
  app.launch();
  app.delegate->performMenuAction(platform::MenuAction::reload);
  app.delegate->webProcessEnded(WebProcessEnd::crashed);
  EXPECT_EQ(app.statusMessages(), (std::vector<std::string>{starting, starting, starting}));
  EXPECT_EQ(app.webView().reloads, 0);

  ShownPage shown;
  AppDelegateTestAccess::engineEnded(*shown.delegate,
                                     {runtime::TerminationReason::uncaughtSignal, 9});
  shown.delegate->performMenuAction(platform::MenuAction::reload);
  EXPECT_EQ(shown.statusMessages(), (std::vector<std::string>{starting, stopped, stopped}));
  EXPECT_EQ(shown.loads(), 1u);

  // The engine's own page reloads as itself.
  ShownPage plain;
  plain.delegate->performMenuAction(platform::MenuAction::reload);
  EXPECT_EQ(plain.webView().reloads, 1);
}

TEST(PageRecovery, AHungPageIsAskedAboutAndWaitedForOrReloadedAtItsAddress) {
  ShownPage app;
  app.webView().pageURL = "http://127.0.0.1:4321/?inner=1";
  app.delegate->webProcessResponsivenessChanged(false);
  EXPECT_FALSE(app.application->pageRunning);  // Reload now acts before the page
  app.mainQueue->advance(app::hangQuestionDelay - 1ms);
  EXPECT_TRUE(app.questions->asked.empty());
  app.mainQueue->advance(1ms);
  ASSERT_EQ(app.questions->asked.size(), 1u);
  // Wait is the default, which a dismissed question answers.
  EXPECT_EQ(app.questions->asked[0].buttons, (std::vector<std::string>{"Reload", "Wait"}));

  // Nothing happens until it is answered; Wait keeps the page and its process, and asks again
  // while it still hangs.
  app.mainQueue->advance(60s);
  EXPECT_EQ(app.questions->asked.size(), 1u);
  app.questions->completions[0](1);
  EXPECT_EQ(app.webView().terminations, 0);
  app.mainQueue->advance(app::hangQuestionAgain - 1ms);
  EXPECT_EQ(app.questions->asked.size(), 1u);
  app.mainQueue->advance(1ms);
  ASSERT_EQ(app.questions->asked.size(), 2u);
  EXPECT_EQ(app.loads(), 1u);

  // Reload: the process goes, and the address the page was at is loaded in a new one.
  app.questions->completions[1](0);
  EXPECT_EQ(app.webView().terminations, 1);
  ASSERT_EQ(app.loads(), 2u);
  EXPECT_EQ(app.webView().requestLoads.back().url, "http://127.0.0.1:4321/?inner=1");
  EXPECT_TRUE(app.application->pageRunning);

  // A page that answers again before the question is not asked about.
  app.delegate->webProcessResponsivenessChanged(false);
  app.delegate->webProcessResponsivenessChanged(true);
  app.mainQueue->advance(60s);
  EXPECT_EQ(app.questions->asked.size(), 2u);
  EXPECT_TRUE(app.application->pageRunning);

  // One question at a time: a hang that begins anew while it is open is asked about after Wait.
  app.delegate->webProcessResponsivenessChanged(false);
  app.mainQueue->advance(app::hangQuestionDelay);
  ASSERT_EQ(app.questions->asked.size(), 3u);
  app.delegate->webProcessResponsivenessChanged(true);
  app.delegate->webProcessResponsivenessChanged(false);
  app.mainQueue->advance(app::hangQuestionDelay);
  EXPECT_EQ(app.questions->asked.size(), 3u);
  app.questions->completions[2](1);
  app.mainQueue->advance(app::hangQuestionAgain);
  EXPECT_EQ(app.questions->asked.size(), 4u);
}

// Input that the web process leaves unanswered is a hang too, whatever input it was.
TEST(PageRecovery, UnansweredInputIsAHang) {
  ShownPage app;
  app.delegate->userDidInteract();
  app.delegate->userDidInteract();  // one ask at a time
  ASSERT_EQ(app.webView().pendingAnswers.size(), 1u);
  app.mainQueue->advance(app::inputAnswerLimit);
  EXPECT_FALSE(app.application->pageRunning);
  app.mainQueue->advance(app::hangQuestionDelay);
  ASSERT_EQ(app.questions->asked.size(), 1u);

  // The answer comes: it no longer hangs, and Wait asks nothing more.
  app.webView().pendingAnswers[0]();
  EXPECT_TRUE(app.application->pageRunning);
  app.questions->completions[0](1);
  app.mainQueue->advance(60s);
  EXPECT_EQ(app.questions->asked.size(), 1u);

  // Answered in time: no hang.
  app.delegate->userDidInteract();
  ASSERT_EQ(app.webView().pendingAnswers.size(), 2u);
  app.webView().pendingAnswers[1]();
  app.mainQueue->advance(60s);
  EXPECT_TRUE(app.application->pageRunning);
  EXPECT_EQ(app.questions->asked.size(), 1u);
}

// The status pages that stand for a page have a Reload button: its address, clicked, loads
// the page again; on any other page, or without a click, it does nothing.
TEST(PageRecovery, TheStatusPagesButtonReloadsThePageOnly) {
  const platform::NavigationAction click{std::string(webhost::reloadAddress), true, false};
  const platform::NavigationAction scripted{std::string(webhost::reloadAddress), false, false};

  ShownPage shown;
  EXPECT_EQ(shown.delegate->decidePolicyForNavigation(click), platform::NavigationPolicy::cancel);
  shown.mainQueue->runPending();
  EXPECT_EQ(shown.loads(), 1u);
  EXPECT_EQ(shown.webView().reloads, 0);

  shown.webView().pageURL = "http://127.0.0.1:4321/?inner=1";
  shown.delegate->webProcessEnded(WebProcessEnd::crashed);
  shown.delegate->webProcessEnded(WebProcessEnd::crashed);  // the status page stays
  ASSERT_EQ(shown.loads(), 2u);
  EXPECT_NE(shown.webView().htmlLoads.back().find(webhost::reloadAddress), std::string::npos);
  EXPECT_EQ(shown.delegate->decidePolicyForNavigation(scripted),
            platform::NavigationPolicy::cancel);
  shown.mainQueue->runPending();
  EXPECT_EQ(shown.loads(), 2u);
  EXPECT_EQ(shown.delegate->decidePolicyForNavigation(click), platform::NavigationPolicy::cancel);
  shown.mainQueue->runPending();
  ASSERT_EQ(shown.loads(), 3u);
  EXPECT_EQ(shown.webView().requestLoads.back().url, "http://127.0.0.1:4321/?inner=1");

  // The engine's stop page has none: Reload cannot start the engine again.
  ShownPage stoppedEngine;
  AppDelegateTestAccess::engineEnded(*stoppedEngine.delegate,
                                     {runtime::TerminationReason::uncaughtSignal, 9});
  EXPECT_EQ(stoppedEngine.webView().htmlLoads.back().find(webhost::reloadAddress),
            std::string::npos);
  stoppedEngine.delegate->decidePolicyForNavigation(click);
  stoppedEngine.mainQueue->runPending();
  EXPECT_EQ(stoppedEngine.loads(), 1u);
}

// A page that cannot be had gets the shell's status page, whose Reload and the menu's try
// the same address again; a load that was only cancelled or interrupted keeps what is there.
TEST(PageRecovery, AFailedLoadShowsAStatusPageThatTriesAgain) {
  ShownPage app;
  const std::string failing = "http://127.0.0.1:4321/#c0ffee42";
  EXPECT_FALSE(app.delegate->didFailLoad(failing, platform::LoadFailure::cancelled));
  EXPECT_FALSE(app.delegate->didFailLoad(failing, platform::LoadFailure::interrupted));
  EXPECT_EQ(app.statusMessages().size(), 1u);

  EXPECT_TRUE(app.delegate->didFailLoad(failing, platform::LoadFailure::failed));
  EXPECT_EQ(app.statusMessages().back(), std::string(app::pageUnreachableMessage));
  EXPECT_NE(app.webView().htmlLoads.back().find(webhost::reloadAddress), std::string::npos);
  app.delegate->performMenuAction(platform::MenuAction::reload);
  ASSERT_EQ(app.loads(), 2u);
  EXPECT_EQ(app.webView().requestLoads.back().url, failing);
  app.delegate->didFailLoad(failing, platform::LoadFailure::failed);
  app.delegate->decidePolicyForNavigation({std::string(webhost::reloadAddress), true, false});
  app.mainQueue->runPending();
  ASSERT_EQ(app.loads(), 3u);
  EXPECT_EQ(app.webView().requestLoads.back().url, failing);
}

}  // namespace
}  // namespace quendrix
