#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/app_delegate_harness.h"
#include "tests/support/app_delegate_test_access.h"

namespace quendrix {
namespace {

using namespace std::chrono_literals;
using platform::MenuAction;
using platform::QuitRequest;
using testing::AppDelegateHarness;

struct Quitting : ::testing::Test {
  void SetUp() override {
    harness.launch();
    app::AppDelegateTestAccess::engineAddressFound(*harness.delegate, "http://127.0.0.1:1/#ab");
    harness.journal->clear();
  }
  std::vector<std::string> entries() const { return harness.journal->entries(); }

  AppDelegateHarness harness;
};

// Quit, Close and the close button ask the page; once it agrees the window and the name go,
// the page is closed within 1 s, and then the application ends.
TEST_F(Quitting, TheUsersQuitAsksThePageThenClosesItBeforeTheEnd) {
  for (const char* how : {"quit", "close", "close button"}) {
    SCOPED_TRACE(how);
    AppDelegateHarness app;
    app.launch();
    auto& window = app.window();
    if (std::string(how) == "quit") {
      app.delegate->performMenuAction(MenuAction::quit);
    } else if (std::string(how) == "close") {
      app.delegate->performMenuAction(MenuAction::close);
    } else {
      ASSERT_TRUE(window.closeRequestHandler);
      EXPECT_FALSE(window.closeRequestHandler());  // kept open while the page is asked
    }
    EXPECT_FALSE(window.closed);
    EXPECT_EQ(app.webView().closeRequests, 1);
    EXPECT_EQ(app.application->withdrawals, 0);

    app.delegate->webViewDidClose();  // the page lets it
    EXPECT_EQ(app.application->withdrawals, 1);
    EXPECT_EQ(app.webView().closeLimit, 1000ms);
    ASSERT_TRUE(app.webView().pendingClose);
    EXPECT_EQ(app.application->terminations, 0);
    app.webView().pendingClose();
    EXPECT_EQ(app.application->terminations, 1);
    // The application's own close of the window is let through.
    EXPECT_TRUE(window.closeRequestHandler());
  }
}

TEST_F(Quitting, StayingKeepsTheAppAndTheNextQuitAsksAgain) {
  harness.delegate->performMenuAction(MenuAction::quit);
  harness.delegate->beforeUnloadQuestionShown();
  harness.mainQueue->advance(60s);  // the user takes a while, and stays
  EXPECT_EQ(harness.application->withdrawals, 0);
  EXPECT_EQ(harness.application->terminations, 0);

  harness.delegate->performMenuAction(MenuAction::quit);
  EXPECT_EQ(harness.webView().closeRequests, 2);
  harness.delegate->webViewDidClose();  // leave
  harness.webView().pendingClose();
  EXPECT_EQ(harness.application->terminations, 1);
  // Further requests while ending change nothing.
  harness.delegate->performMenuAction(MenuAction::quit);
  EXPECT_EQ(harness.webView().closeRequests, 2);
}

// A page that neither answers nor asks within 2 s is closed anyway, as is a hung page at once;
// a session that ends asks nobody but still closes the page first.
TEST_F(Quitting, APageNeverKeepsTheUserIn) {
  harness.delegate->performMenuAction(MenuAction::quit);
  harness.mainQueue->advance(1999ms);
  EXPECT_EQ(harness.application->withdrawals, 0);
  harness.mainQueue->advance(1ms);
  EXPECT_EQ(harness.application->withdrawals, 1);
  EXPECT_TRUE(harness.webView().pendingClose);

  for (const bool hung : {true, false}) {
    AppDelegateHarness app;
    app.launch();
    if (hung) {
      app.delegate->webProcessResponsivenessChanged(false);
      app.delegate->performMenuAction(MenuAction::quit);
    } else {
      app.delegate->applicationQuitRequested(QuitRequest::session);
    }
    EXPECT_EQ(app.webView().closeRequests, 0) << hung;
    EXPECT_EQ(app.application->withdrawals, 1) << hung;
    ASSERT_TRUE(app.webView().pendingClose) << hung;
    app.webView().pendingClose();
    EXPECT_EQ(app.application->terminations, 1) << hung;
  }
}

}  // namespace
}  // namespace quendrix
