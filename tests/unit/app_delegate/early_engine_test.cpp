#include <gtest/gtest.h>

#include "app/status_page.h"
#include "tests/support/app_delegate_harness.h"
#include "tests/support/app_delegate_test_access.h"
#include "tests/support/engine_folder.h"

namespace quendrix {
namespace {

using app::AppDelegateTestAccess;
using testing::AppDelegateHarness;

constexpr const char* starting = "Starting Quendrix\xE2\x80\xA6";
constexpr const char* address = "http://127.0.0.1:4100/#abc123";

// The engine starts as soon as the process is the session's instance, before any web view or
// window exists.
TEST(AppDelegateEarlyEngine, StartsBeforeTheWindowAndOnlyOnce) {
  testing::EngineFolder folder("exec sleep 30\n");
  AppDelegateHarness harness(folder.resources());
  harness.delegate->applicationWillFinishLaunching();
  runtime::Task* engine = AppDelegateTestAccess::engine(*harness.delegate);
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(harness.application->windows.empty());
  EXPECT_TRUE(harness.application->webViews.empty());

  harness.delegate->applicationDidFinishLaunching();
  EXPECT_EQ(AppDelegateTestAccess::engine(*harness.delegate), engine);
  harness.delegate->applicationWillTerminate();
}

// What the engine did before there was a web view comes after the starting page, in the order
// the user would have seen it.
TEST(AppDelegateEarlyEngine, WhatHappenedBeforeTheWindowFollowsTheStartingPage) {
  {
    AppDelegateHarness harness;
    AppDelegateTestAccess::engineAddressFound(*harness.delegate, address);
    harness.delegate->applicationDidFinishLaunching();
    EXPECT_EQ(harness.statusMessages(), std::vector<std::string>{starting});
    ASSERT_EQ(harness.webView().requestLoads.size(), 1u);
    EXPECT_EQ(harness.webView().requestLoads[0].url, address);
    EXPECT_LT(harness.journal->find("webView.loadHTMLString"),
              harness.journal->find("webView.load http"));
  }
  {
    // An address printed just before a crash does not cover the stop page.
    AppDelegateHarness harness;
    AppDelegateTestAccess::engineAddressFound(*harness.delegate, address);
    AppDelegateTestAccess::engineEnded(*harness.delegate,
                                       {runtime::TerminationReason::uncaughtSignal, 9});
    harness.delegate->applicationDidFinishLaunching();
    EXPECT_EQ(harness.statusMessages(),
              (std::vector<std::string>{starting, std::string(app::stoppedMessage)}));
    EXPECT_TRUE(harness.webView().requestLoads.empty());
  }
  {
    // A clean exit before the address leaves nothing to wait for: the stop page, once the
    // window is there.
    AppDelegateHarness harness;
    AppDelegateTestAccess::engineEnded(*harness.delegate, {runtime::TerminationReason::exit, 0});
    // Judged once its output had a moment to arrive.
    harness.mainQueue->advance(std::chrono::seconds(1));
    harness.delegate->applicationDidFinishLaunching();
    EXPECT_EQ(harness.statusMessages(),
              (std::vector<std::string>{starting, std::string(app::stoppedMessage)}));
  }
}

// Without a GPU the view paints its own background in the theme's colour, from the first page
// and on every change of theme; with one it stays transparent over the window.
TEST(AppDelegateEarlyEngine, WithoutAGpuTheViewIsOpaqueInTheThemeColour) {
  AppDelegateHarness harness(std::nullopt, std::nullopt, /*gpuRenderNode=*/false);
  harness.launch();
  auto& view = harness.webView();
  EXPECT_FALSE(view.configuration.acceleratedCompositing);
  EXPECT_EQ(view.drawsBackground, std::nullopt);
  EXPECT_EQ(harness.journal->entries().at(1), "webView.setBackgroundColor 0.086,0.067,0.055,1");
  EXPECT_LT(harness.journal->find("webView.setBackgroundColor"),
            harness.journal->find("webView.loadHTMLString"));
  AppDelegateTestAccess::engineAddressFound(*harness.delegate, "http://127.0.0.1:4567/#t");
  view.pageURL = "http://127.0.0.1:4567/";
  harness.delegate->didReceiveScriptMessage("theme:light");
  harness.mainQueue->advance(std::chrono::milliseconds(20));
  EXPECT_EQ(view.backgroundColor, (platform::Color{1, 1, 1, 1}));
  harness.delegate->didReceiveScriptMessage("theme:dark");
  harness.mainQueue->advance(std::chrono::milliseconds(20));
  EXPECT_EQ(view.backgroundColor, (platform::Color{0.086, 0.067, 0.055, 1.0}));

  AppDelegateHarness withGpu;
  withGpu.launch();
  EXPECT_TRUE(withGpu.webView().configuration.acceleratedCompositing);
  EXPECT_EQ(withGpu.webView().drawsBackground, false);
  EXPECT_EQ(withGpu.webView().backgroundColor, std::nullopt);
}

}  // namespace
}  // namespace quendrix
