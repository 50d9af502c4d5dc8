#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/status_page.h"
#include "tests/support/app_delegate_harness.h"
#include "tests/support/app_delegate_test_access.h"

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

TEST(PageRecovery, AHungPageIsAskedAboutAndReloadedOrWaitedFor) {
  ShownPage app;
  app.delegate->webProcessResponsivenessChanged(false);
  EXPECT_FALSE(app.application->pageRunning);  // Reload now acts before the page
  app.mainQueue->advance(app::hangQuestionDelay - 1ms);
  EXPECT_TRUE(app.questions->asked.empty());
  app.mainQueue->advance(1ms);
  ASSERT_EQ(app.questions->asked.size(), 1u);
  EXPECT_EQ(app.questions->asked[0].buttons, (std::vector<std::string>{"Wait", "Reload"}));

  // Wait: asked again while it still hangs.
  app.questions->completions[0](0);
  app.mainQueue->advance(10s);
  ASSERT_EQ(app.questions->asked.size(), 2u);
  app.questions->completions[1](1);
  EXPECT_EQ(app.webView().terminations, 1);
  EXPECT_EQ(app.loads(), 2u);
  EXPECT_TRUE(app.application->pageRunning);

  // A page that answers again before the question is not asked about.
  app.delegate->webProcessResponsivenessChanged(false);
  app.delegate->webProcessResponsivenessChanged(true);
  app.mainQueue->advance(60s);
  EXPECT_EQ(app.questions->asked.size(), 2u);
  EXPECT_TRUE(app.application->pageRunning);
}

}  // namespace
}  // namespace quendrix
