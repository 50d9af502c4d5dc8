/*
 * Checks which pages may raise notifications and how one notification lives until it is closed.
 * Permission depends on the origin of the engine's address. A notification has two identities: the
 * page's number, used for closing, and the string id given to the notifier, used for activation;
 * the delegate has to map between them.
 */
#include <gtest/gtest.h>

#include "tests/support/app_delegate_harness.h"
#include "tests/support/app_delegate_test_access.h"

namespace quendrix::testing {
namespace {

using app::AppDelegateTestAccess;

constexpr const char* engine = "http://127.0.0.1:4711/#5eed0fe2e";

TEST(AppDelegateNotifications, OnlyTheEnginesOriginMayNotify) {
  AppDelegateHarness harness;
  harness.launch();
  EXPECT_FALSE(harness.delegate->allowsNotifications("http://127.0.0.1:4711/"))
      << "before the engine's address is known";
  AppDelegateTestAccess::engineAddressFound(*harness.delegate, engine);
  EXPECT_EQ(harness.webView().notificationOrigins, std::vector<std::string>{engine});
  struct Case {
    std::optional<std::string> page;
    bool allowed;
  } cases[] = {
      {"http://127.0.0.1:4711/", true},
      {"http://127.0.0.1:4711/other/page?x#y", true},
      {"http://127.0.0.1:4712/", false},
      {"http://localhost:4711/", false},
      {"https://127.0.0.1:4711/", false},
      {"http://127.0.0.1/", false},
      {"about:blank", false},
      {"not a url", false},
      {"", false},
      {std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(harness.delegate->allowsNotifications(c.page), c.allowed) << c.page.value_or("none");
  }
}

TEST(AppDelegateNotifications, APagesNotificationIsShownClickedAndWithdrawn) {
  AppDelegateHarness harness;
  harness.launch();
  int clicks = 0;
  const std::string longTitle(500, 't');
  ASSERT_TRUE(harness.delegate->showPageNotification({7, longTitle, "body", [&] { ++clicks; }}));
  ASSERT_EQ(harness.notifier->sent.size(), 1u);
  const platform::Notification& sent = harness.notifier->sent[0];
  EXPECT_EQ(sent.body, "body");
  EXPECT_LT(sent.title.size(), 130u) << "the title was not cut";
  EXPECT_EQ(sent.button, std::nullopt);

  // A click does not retire the notification: the close below still finds it under 7 and withdraws
  // it.
  harness.delegate->notificationActivated(sent.id, false);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(harness.journal->entries().back(), "application.activateIgnoringOtherApps");

  harness.delegate->pageNotificationClosed(7);
  EXPECT_EQ(harness.notifier->withdrawn, std::vector<std::string>{sent.id});
  // The first close ended the link between the two ids, so neither a second close nor a late click
  // has any effect.
  harness.delegate->pageNotificationClosed(7);  // once only
  harness.delegate->notificationActivated(sent.id, false);
  EXPECT_EQ(harness.notifier->withdrawn.size(), 1u);
  EXPECT_EQ(clicks, 1) << "a closed notification still reached the page";
  harness.delegate->notificationActivated("page-unknown", true);  // nothing happens
}

}  // namespace
}  // namespace quendrix::testing
