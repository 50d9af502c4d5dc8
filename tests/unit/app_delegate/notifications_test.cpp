/*
 * Checks which pages may notify through the delegate, and follows a notification from being shown
 * to being clicked, replaced or withdrawn. The tests launch a harness, call the delegate as the
 * web view or the desktop would, and read the outcome from the harness's notifier and journal. The
 * page knows a notification by a number and the notifier by a string id, and the delegate has to
 * keep the two matched. Withdrawals are looked at after the main queue has run, because a close
 * does not take effect within the call.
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
  // The first case below allows this same page, so the refusal here comes from the missing address
  // alone.
  EXPECT_FALSE(harness.delegate->allowsNotifications("http://127.0.0.1:4711/"))
      << "before the engine's address is known";
  AppDelegateTestAccess::engineAddressFound(*harness.delegate, engine);
  // Scheme, host and port must all match, while path, query and fragment do not count. The address
  // without a port means port 80 under http, so it is refused as well.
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
  // 500 characters are far beyond the 130 checked below, so the title cannot pass uncut.
  const std::string longTitle(500, 't');
  ASSERT_TRUE(
      harness.delegate->showPageNotification({7, longTitle, "body", "", [&] { ++clicks; }}));
  ASSERT_EQ(harness.notifier->sent.size(), 1u);
  // This refers into the notifier's own list, which may move its elements as it grows: show
  // nothing more in this test while it is in use.
  const platform::Notification& sent = harness.notifier->sent[0];
  EXPECT_EQ(sent.body, "body");
  EXPECT_LT(sent.title.size(), 130u) << "the title was not cut";
  EXPECT_EQ(sent.button, std::nullopt);

  harness.delegate->notificationActivated(sent.id, false);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(harness.journal->entries().back(), "application.activateIgnoringOtherApps");

  // The page closes by its number 7, and the notifier must be told the id that it was sent under.
  harness.delegate->pageNotificationClosed(7);
  harness.mainQueue->runPending();
  EXPECT_EQ(harness.notifier->withdrawn, std::vector<std::string>{sent.id});
  harness.delegate->pageNotificationClosed(7);  // once only
  harness.mainQueue->runPending();
  harness.delegate->notificationActivated(sent.id, false);
  EXPECT_EQ(harness.notifier->withdrawn.size(), 1u);
  EXPECT_EQ(clicks, 1) << "a closed notification still reached the page";
  harness.delegate->notificationActivated("page-unknown", true);  // nothing happens
}

TEST(AppDelegateNotifications, APageGetsAFewAMinute) {
  AppDelegateHarness harness;
  harness.launch();
  std::size_t shown = 0;
  // The clock is not moved during the loop, so all 10000 requests fall within the same minute.
  for (std::uint64_t id = 1; id <= 10000; ++id) {
    shown += harness.delegate->showPageNotification({id, "t", "b", "", nullptr}) ? 1 : 0;
  }
  EXPECT_EQ(shown, app::NotificationQuota::perMinute);
  EXPECT_EQ(harness.notifier->sent.size(), app::NotificationQuota::perMinute);
  // The page closes them all: those shown are withdrawn, the others were never there.
  for (std::uint64_t id = 1; id <= 10000; ++id) {
    harness.delegate->pageNotificationClosed(id);
  }
  harness.mainQueue->runPending();
  EXPECT_EQ(harness.notifier->withdrawn.size(), app::NotificationQuota::perMinute);
  *harness.clock += std::chrono::minutes(1);
  EXPECT_TRUE(harness.delegate->showPageNotification({10001, "later", "b", "", nullptr}));
  EXPECT_EQ(harness.notifier->sent.back().title, "later");
}

TEST(AppDelegateNotifications, ATagReplacesTheEarlierOneInItsPlace) {
  AppDelegateHarness harness;
  harness.launch();
  int firstClicks = 0;
  int secondClicks = 0;
  // Numbers 1 and 3 share a tag, and number 2 with another tag comes between them, so the id must
  // follow the tag and not the order.
  harness.delegate->showPageNotification({1, "first", "", "chat", [&] { ++firstClicks; }});
  harness.delegate->showPageNotification({2, "other", "", "news", nullptr});
  // The web view closes the first just before it shows the one that takes its tag.
  harness.delegate->pageNotificationClosed(1);
  harness.delegate->showPageNotification({3, "second", "", "chat", [&] { ++secondClicks; }});
  harness.mainQueue->runPending();
  ASSERT_EQ(harness.notifier->sent.size(), 3u);
  const auto& sent = harness.notifier->sent;
  EXPECT_EQ(sent[2].id, sent[0].id) << "shown beside the first, not in its place";
  EXPECT_NE(sent[1].id, sent[0].id);
  EXPECT_TRUE(harness.notifier->withdrawn.empty()) << "the first was withdrawn for its successor";

  // The id now stands for number 3, so its callback runs and the first one's does not.
  harness.delegate->notificationActivated(sent[0].id, false);
  EXPECT_EQ(firstClicks, 0);
  EXPECT_EQ(secondClicks, 1) << "the click went to the replaced one";
  harness.delegate->pageNotificationClosed(1);  // late: the first is gone already
  harness.mainQueue->runPending();
  EXPECT_TRUE(harness.notifier->withdrawn.empty());
  harness.delegate->pageNotificationClosed(3);
  harness.mainQueue->runPending();
  EXPECT_EQ(harness.notifier->withdrawn, std::vector<std::string>{sent[0].id});
}

TEST(AppDelegateNotifications, TheTextIsPlainAndEscapedWhereTheServerReadsMarkup) {
  struct Case {
    // No value means that the server has not said whether it reads markup; the body is then
    // escaped just as for true.
    std::optional<bool> markup;
    std::string body;
  } cases[] = {
      {true, "&lt;b&gt;bold&lt;/b&gt; &lt;a href=&quot;https://evil.example/&quot;&gt;x&lt;/a&gt;"},
      {std::nullopt,
       "&lt;b&gt;bold&lt;/b&gt; &lt;a href=&quot;https://evil.example/&quot;&gt;x&lt;/a&gt;"},
      {false, "<b>bold</b> <a href=\"https://evil.example/\">x</a>"},
  };
  for (const auto& c : cases) {
    AppDelegateHarness harness;
    harness.launch();
    // Set after launch, so the delegate has to look at it when it shows the notification.
    harness.notifier->markup = c.markup;
    // The title hides a right-to-left override and a bell character. Both are dropped, while its
    // angle brackets stay in all three cases.
    harness.delegate->showPageNotification({1, "Mark\u202eup\a <i>",
                                            "<b>bold</b> <a href=\"https://evil.example/\">x</a>",
                                            "", nullptr});
    ASSERT_EQ(harness.notifier->sent.size(), 1u);
    EXPECT_EQ(harness.notifier->sent[0].title, "Markup <i>") << "a title is plain text";
    EXPECT_EQ(harness.notifier->sent[0].body, c.body);
  }
}

}  // namespace
}  // namespace quendrix::testing
