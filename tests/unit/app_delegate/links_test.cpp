#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/json/parse.hpp>

#include "tests/support/app_delegate_harness.h"
#include "tests/support/app_delegate_test_access.h"

namespace quendrix {
namespace {

using testing::AppDelegateHarness;
using testing::FakeHttpSession;

constexpr const char* engineAddress = "http://127.0.0.1:4321/#c0ffee42";
const std::string windowForward = "window.makeKeyAndOrderFront";
const std::string activate = "application.activateIgnoringOtherApps";
const std::string signedIn =
    "webView.evaluateJavaScript window.quendrixSignedIn && window.quendrixSignedIn()";

std::string go(const std::string& view) {
  return "webView.evaluateJavaScript window.quendrixGo && window.quendrixGo('" + view + "')";
}

class AppDelegateLinks : public ::testing::Test {
 protected:
  void SetUp() override { harness.launch(); }
  void engineKnown() {
    app::AppDelegateTestAccess::engineAddressFound(*harness.delegate, engineAddress);
    harness.journal->clear();
  }
  void open(std::vector<std::string> urls) { harness.delegate->openURLs(urls); }

  AppDelegateHarness harness;
};

TEST_F(AppDelegateLinks, LinksBeforeTheEngineAddressAreDroppedAndNotReplayed) {
  harness.journal->clear();
  open({"quendrix://open?view=alerts", "quendrix://auth?state=s&token=t"});
  EXPECT_TRUE(harness.journal->entries().empty());

  engineKnown();
  harness.mainQueue->runPending();
  EXPECT_TRUE(harness.journal->entries().empty());  // nothing was kept for later

  open({"quendrix://open?view=alerts", "quendrix://auth?state=s&token=t"});
  const std::vector<std::string> expected = {windowForward, activate, go("alerts"),
                                             "http.send http://127.0.0.1:4321/api/account/link"};
  EXPECT_EQ(harness.journal->entries(), expected);
}

TEST_F(AppDelegateLinks, NavigationLinksComeFirstAndOnlyAllowedViewsReachThePage) {
  engineKnown();
  open({"quendrix://auth?state=s1&token=t1", "mailto:someone@example.com",
        "quendrix://open?view=projects", "quendrix://open?view=');alert(1);('",
        "QUENDRIX://open?view=alerts", "quendrix:open?view=alerts",
        "quendrix://auth?state=s2&token=t2"});
  const std::vector<std::string> expected = {windowForward,
                                             activate,
                                             go("projects"),
                                             windowForward,
                                             activate,
                                             go("overview"),
                                             "http.send http://127.0.0.1:4321/api/account/link",
                                             "http.send http://127.0.0.1:4321/api/account/link"};
  EXPECT_EQ(harness.journal->entries(), expected);
  EXPECT_TRUE(harness.workspace->opened.empty());
}

TEST_F(AppDelegateLinks, TwoSignInLinksGiveTwoRequestsAndTwoPageCallsWhateverTheOutcome) {
  engineKnown();
  open({"quendrix://auth?state=first&token=a%2Bb+c", "quendrix://auth?token=t2&state=second"});
  ASSERT_EQ(harness.http->sent.size(), 2u);
  for (const auto& sent : harness.http->sent) {
    EXPECT_EQ(sent.request.url, "http://127.0.0.1:4321/api/account/link");
    EXPECT_EQ(sent.request.method, "POST");
    EXPECT_EQ(sent.request.timeout, std::chrono::seconds(60));
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"x-quendrix-token", "c0ffee42"}, {"content-type", "application/json"}};
    EXPECT_EQ(sent.request.headers, headers);
  }
  EXPECT_EQ(boost::json::parse(harness.http->sent[0].request.body.value()),
            boost::json::parse(R"({"state":"first","token":"a+b+c"})"));
  EXPECT_EQ(boost::json::parse(harness.http->sent[1].request.body.value()),
            boost::json::parse(R"({"state":"second","token":"t2"})"));

  // Nothing happens on the window before a request has finished.
  harness.journal->clear();
  harness.mainQueue->runPending();
  EXPECT_TRUE(harness.journal->entries().empty());

  // Finished in the other order, the second one failing: each brings the window forward and
  // tells the page, on the main queue.
  harness.http->finish(1, FakeHttpSession::Outcome::failure);
  harness.http->finish(0, FakeHttpSession::Outcome::success);
  EXPECT_EQ(harness.journal->entries(),
            (std::vector<std::string>{"http.failed", "http.succeeded"}));
  EXPECT_EQ(harness.mainQueue->runPending(), 2u);
  const std::vector<std::string> expected = {"http.failed", "http.succeeded", windowForward,
                                             activate,      signedIn,         windowForward,
                                             activate,      signedIn};
  EXPECT_EQ(harness.journal->entries(), expected);
}

TEST_F(AppDelegateLinks, UnusableSignInLinksSendNothingAndMoveNoWindow) {
  engineKnown();
  open({"quendrix://auth?state=s", "quendrix://auth?token=t", "quendrix://auth",
        "quendrix://auth?state&state=s&token=t", "quendrix://auth?state=s&token"});
  EXPECT_TRUE(harness.http->sent.empty());
  EXPECT_TRUE(harness.journal->entries().empty());
}

TEST_F(AppDelegateLinks, ACompletionAfterTheDelegateIsGoneOnlyActivates) {
  engineKnown();
  open({"quendrix://auth?state=s&token=t"});
  const auto view = harness.application->webViews[0];
  const auto window = harness.application->windows[0];
  harness.delegate.reset();
  harness.journal->clear();
  harness.http->finish(0);
  harness.mainQueue->runPending();
  EXPECT_EQ(harness.journal->entries(), (std::vector<std::string>{"http.succeeded", activate}));
}

}  // namespace
}  // namespace quendrix
