#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/status_page.h"
#include "tests/support/app_delegate_harness.h"
#include "tests/support/app_delegate_test_access.h"
#include "tests/support/engine_folder.h"
#include "tests/support/process_table.h"

namespace quendrix {
namespace {

using testing::AppDelegateHarness;

constexpr const char* starting = "Starting Quendrix\xE2\x80\xA6";

// The starting page's load comes right after the web view, so that the web process starts while
// the menu and the window are made.
TEST(AppDelegateLaunch, LoadsTheStartingPageThenBuildsMenuAndDarkWindow) {
  AppDelegateHarness harness;  // no resource folder: nothing is started
  harness.launch();

  const std::vector<std::string> expected = {
      "application.createWebView",
      "webView.setDrawsBackground false",
      "webView.loadHTMLString " + app::statusPage(starting),
      "application.installMainMenu",
      "application.createWindow",
      "window.setAppearance dark",
      "window.setBackgroundColor 0.086,0.067,0.055,1",
      "window.setContentView",
      "window.center",
      "window.setFrameObserver",
      "window.makeKeyAndOrderFront",
  };
  EXPECT_EQ(harness.journal->entries(), expected);
  EXPECT_EQ(harness.statusMessages(), std::vector<std::string>{starting});
  EXPECT_EQ(harness.mainQueue->postedCount(), 0u);
  EXPECT_EQ(app::AppDelegateTestAccess::engine(*harness.delegate), nullptr);
}

// The frame saved under "QuendrixMain" replaces the centred one before the window is shown.
TEST(AppDelegateLaunch, ASavedFrameIsAppliedAfterCentringAndBeforeTheWindowIsShown) {
  AppDelegateHarness harness;
  harness.frameStore->frames["QuendrixMain"] = {900, 600, 40, 30, false};
  harness.frameStore->frames["Other"] = {800, 500, 10, 10, false};
  harness.launch();

  const auto entries = harness.journal->entries();
  const auto centred = harness.journal->find("window.center");
  const auto applied = harness.journal->find("window.applyFrame");
  const auto shown = harness.journal->find("window.makeKeyAndOrderFront");
  ASSERT_TRUE(centred && applied && shown);
  EXPECT_LT(*centred, *applied);
  EXPECT_LT(*applied, *shown);
  EXPECT_EQ(entries[*applied], "window.applyFrame 900x600+40+30");
  EXPECT_EQ(harness.journal->matching("window.applyFrame").size(), 1u);
}

TEST(AppDelegateLaunch, WindowAndWebViewAreSetUpAsDescribed) {
  AppDelegateHarness harness;
  harness.launch();

  ASSERT_EQ(harness.application->windows.size(), 1u);
  ASSERT_EQ(harness.application->webViews.size(), 1u);
  const platform::WindowDescription& window = harness.window().description;
  EXPECT_EQ(window.contentWidth, 1100);
  EXPECT_EQ(window.contentHeight, 720);
  EXPECT_EQ(window.styleMask, 15u);
  EXPECT_EQ(window.title, "Quendrix");
  EXPECT_EQ(window.minimumFrameWidth, 760);
  EXPECT_EQ(window.minimumFrameHeight, 480);
  EXPECT_TRUE(window.titlebarAppearsTransparent);
  EXPECT_TRUE(window.titleHidden);
  EXPECT_EQ(harness.window().contentView, &harness.webView());

  // One handler, under one name, and the delegate behind every role.
  auto& view = harness.webView();
  EXPECT_EQ(view.configuration.scriptMessageHandlerNames, std::vector<std::string>{"quendrix"});
  const std::shared_ptr<platform::WebViewDelegate> delegate = harness.delegate;
  EXPECT_EQ(view.delegate.lock(), delegate);
  EXPECT_EQ(view.drawsBackground, false);

  // The menu bar is the program's table: the application menu, Edit, View and Window.
  ASSERT_EQ(harness.application->menu.size(), 4u);
  EXPECT_EQ(harness.application->menu[0].title, "");
  EXPECT_EQ(harness.application->menu[1].title, "_Edit");
  EXPECT_EQ(harness.application->menu[2].title, "_View");
  EXPECT_EQ(harness.application->menu[3].title, "_Window");
}

TEST(AppDelegateLaunch, ClosingTheLastWindowQuitsAndReloadReloadsThePage) {
  AppDelegateHarness harness;
  harness.launch();
  EXPECT_TRUE(harness.delegate->applicationShouldTerminateAfterLastWindowClosed());
  app::AppDelegateTestAccess::engineAddressFound(*harness.delegate, "http://127.0.0.1:1/#ab");
  harness.delegate->reload();
  EXPECT_EQ(harness.webView().reloads, 1);
}

// The launch fails without a process ever being made: the error text is shown after the
// prefix, escaped, and quitting afterwards has nothing to stop.
TEST(AppDelegateLaunch, AMissingRuntimeShowsTheLaunchErrorAndQuittingSendsNothing) {
  testing::EngineFolder folder(std::nullopt);
  AppDelegateHarness harness(folder.resources());
  harness.launch();

  const auto messages = harness.statusMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], starting);
  const std::string node = (folder.resources() / "node" / "bin" / "node").string();
  EXPECT_TRUE(messages[1].starts_with("Couldn't start Quendrix: ")) << messages[1];
  EXPECT_NE(messages[1].find(node), std::string::npos) << messages[1];
  EXPECT_EQ(messages[1].find('\n'), std::string::npos);
  EXPECT_EQ(app::AppDelegateTestAccess::engine(*harness.delegate), nullptr);

  harness.application->running = false;
  const auto before = harness.journal->entries().size();
  harness.delegate->applicationWillTerminate();
  EXPECT_EQ(harness.journal->entries().size(), before);
  EXPECT_EQ(harness.mainQueue->runPending(), 0u);
  EXPECT_TRUE(testing::zombieChildren().empty());
}

TEST(AppDelegateLaunch, ALaunchErrorWithAnAngleBracketIsShownEscaped) {
  testing::EngineFolder folder(std::nullopt);
  // A folder name that carries "<" into the launcher's description of the missing file.
  const auto odd = folder.resources() / "a<b>";
  std::filesystem::create_directories(odd / "engine" / "bin");
  AppDelegateHarness harness(odd);
  harness.launch();

  ASSERT_EQ(harness.webView().htmlLoads.size(), 2u);
  const std::string& html = harness.webView().htmlLoads[1];
  EXPECT_NE(html.find("Couldn't start Quendrix: "), std::string::npos);
  EXPECT_NE(html.find("a&lt;b>"), std::string::npos) << html;
  EXPECT_EQ(html.find("a<b"), std::string::npos);
}

}  // namespace
}  // namespace quendrix

namespace quendrix {
namespace {

// The address and the end of the engine are posted from two threads; an address that arrives
// after the stop page must not replace it with an interface whose server is gone.
TEST(AppDelegateSupervision, AnAddressPostedAfterTheStopPageDoesNotCoverIt) {
  const std::string address = "http://127.0.0.1:4321/#c0ffee42";
  struct Case {
    const char* name;
    bool addressFirst;
  } cases[] = {{"address then crash", true}, {"crash then address", false}};
  for (const auto& c : cases) {
    AppDelegateHarness harness;
    harness.launch();
    const runtime::Termination crash{runtime::TerminationReason::uncaughtSignal, 9};
    if (c.addressFirst) {
      app::AppDelegateTestAccess::engineAddressFound(*harness.delegate, address);
    }
    app::AppDelegateTestAccess::engineEnded(*harness.delegate, crash);
    if (!c.addressFirst) {
      app::AppDelegateTestAccess::engineAddressFound(*harness.delegate, address);
    }

    EXPECT_EQ(harness.statusMessages().back(), app::stoppedMessage) << c.name;
    EXPECT_EQ(app::AppDelegateTestAccess::engineURL(*harness.delegate), address) << c.name;
    EXPECT_EQ(harness.webView().requestLoads.size(), c.addressFirst ? 1u : 0u) << c.name;
  }
}

}  // namespace
}  // namespace quendrix
