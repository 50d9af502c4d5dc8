/*
 * Feeds quendrix: links to the delegate through openURLs and reads the result from the fake HTTP
 * session, the main queue and a journal of calls kept in order. Until the engine's page has
 * loaded, links wait inside the delegate; afterwards navigation links become script calls in the
 * page and sign-in links become HTTP requests whose completion is posted to the main queue. The
 * fixture launches without an engine address, so a test calls engineKnown() first if it wants
 * links handled at once.
 */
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

// The view is pasted between the quotes unescaped, so this text suits plain view names. The &&
// makes the call do nothing on a page that has not defined quendrixGo.
std::string go(const std::string& view) {
  return "webView.evaluateJavaScript window.quendrixGo && window.quendrixGo('" + view + "')";
}

class AppDelegateLinks : public ::testing::Test {
 protected:
  void SetUp() override { harness.launch(); }
  // The engine's address is known and its page has loaded.
  void engineKnown() {
    // The address has to come before the load, because a load is recognised as the engine's by
    // comparing it with that address. The journal is emptied last so that launch entries do not
    // reach the expectations.
    app::AppDelegateTestAccess::engineAddressFound(*harness.delegate, engineAddress);
    harness.delegate->didFinishLoad(std::string(engineAddress));
    harness.journal->clear();
  }
  void open(std::vector<std::string> urls) { harness.delegate->openURLs(urls); }

  AppDelegateHarness harness;
};

// Links before the engine's page has loaded wait for it, the last 16 in order, and take effect
// once, right after the page has first loaded; a status page that loads does not release them.
TEST_F(AppDelegateLinks, LinksBeforeTheEnginePageLoadsAreHeldAndDeliveredOnce) {
  harness.journal->clear();
  open({"quendrix://open?view=alerts", "quendrix://auth?state=s&token=t"});
  // Two links went before, 15 go here, and providers and platforms follow: 19 in all. Keeping 16
  // drops the oldest three, so alerts, the sign-in and one projects link go and 14 projects links
  // remain.
  for (int i = 0; i < 15; ++i) {
    open({"quendrix://open?view=projects"});
  }
  open({"quendrix://open?view=providers"});
  EXPECT_TRUE(harness.journal->entries().empty());

  harness.delegate->didFinishLoad(std::nullopt);  // the starting page
  app::AppDelegateTestAccess::engineAddressFound(*harness.delegate, engineAddress);
  // Port 43210 begins with 4321, so comparing the addresses as text prefixes would take this page
  // for the engine's and release the links too early.
  harness.delegate->didFinishLoad(std::string("http://127.0.0.1:43210/"));  // another origin
  open({"quendrix://open?view=platforms"});
  harness.journal->clear();
  EXPECT_EQ(harness.mainQueue->runPending(), 0u);

  harness.delegate->didFinishLoad(std::string(engineAddress));
  std::vector<std::string> scripts;
  for (const std::string& entry : harness.journal->entries()) {
    if (entry.starts_with("webView.evaluateJavaScript")) {
      scripts.push_back(entry);
    }
  }
  // The first link and the sign-in link fell beyond the last 16.
  std::vector<std::string> expected(14, go("projects"));
  expected.push_back(go("providers"));
  expected.push_back(go("platforms"));
  EXPECT_EQ(scripts, expected);
  EXPECT_TRUE(harness.http->sent.empty());

  // Once only: a later load of the page delivers nothing again.
  harness.journal->clear();
  harness.delegate->didFinishLoad(std::string(engineAddress));
  EXPECT_TRUE(harness.journal->entries().empty());
}

TEST_F(AppDelegateLinks, HeldLinksGoWhenTheEngineStopsFirst) {
  open({"quendrix://open?view=alerts", "quendrix://auth?state=s&token=t"});
  app::AppDelegateTestAccess::engineAddressFound(*harness.delegate, engineAddress);
  // The engine ends between its address and its page's load, so the held links are dropped and the
  // late load below finds nothing to deliver, not even the sign-in request.
  app::AppDelegateTestAccess::engineEnded(*harness.delegate,
                                          {runtime::TerminationReason::uncaughtSignal, 9});
  harness.journal->clear();
  harness.delegate->didFinishLoad(std::string(engineAddress));
  EXPECT_TRUE(harness.journal->entries().empty());
  EXPECT_TRUE(harness.http->sent.empty());
  // Links from now on are handled as they come.
  open({"quendrix://open?view=alerts"});
  EXPECT_EQ(harness.journal->entries(),
            (std::vector<std::string>{windowForward, activate, go("alerts")}));
}

TEST_F(AppDelegateLinks, NavigationLinksComeFirstAndOnlyAllowedViewsReachThePage) {
  engineKnown();
  open({"quendrix://auth?state=s1&token=t1", "mailto:someone@example.com",
        "quendrix://open?view=projects", "quendrix://open?view=');alert(1);('",
        "QUENDRIX://open?view=alerts", "quendrix:open?view=alerts",
        "quendrix://auth?state=s2&token=t2"});
  // All navigation comes before both requests although a sign-in link was first in the list. Of
  // the five links between the sign-ins two reach the page; neither alerts link gives
  // go('alerts'), and the text with the quote never gets into a script.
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
  // In the first token %2B decodes to a plus and the bare plus stays one instead of turning into a
  // space, which gives a+b+c. The second link shows that the parameters may come in either order.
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
  // Each link lacks a usable state or token. In the fourth the first state has no value, and the
  // later state=s does not make up for it.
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
  // The request is still under way here. Its completion outlives the delegate and must not reach
  // the page or the window through it; activating the application needs neither.
  harness.delegate.reset();
  harness.journal->clear();
  harness.http->finish(0);
  harness.mainQueue->runPending();
  EXPECT_EQ(harness.journal->entries(), (std::vector<std::string>{"http.succeeded", activate}));
}

}  // namespace
}  // namespace quendrix
