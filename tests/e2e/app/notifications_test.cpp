// A page's notification becomes the app's desktop notification, on a notification server of
// the session's bus; its click reaches the page, and the page's close() withdraws it. A frame of
// another origin is refused. A page that floods the desktop gets a few a minute through, each
// withdrawn when it closes it, and its text arrives as plain text at a server that reads markup.

#include <filesystem>
#include <fstream>

#include "tests/e2e/app/notification_test.h"
#include "tests/support/poll.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing::pollUntil;

class Notifications : public NotificationTest {
 protected:
  // The fields of each notification the server was asked to show, in order.
  std::vector<std::vector<std::string>> notified() const {
    std::vector<std::vector<std::string>> shown;
    for (const std::string& line : server().lines()) {
      if (!line.starts_with("notify ")) {
        continue;
      }
      std::vector<std::string> fields;
      std::string::size_type start = 7;
      for (auto end = line.find('|', start); end != std::string::npos;
           start = end + 1, end = line.find('|', start)) {
        fields.push_back(line.substr(start, end - start));
      }
      fields.push_back(line.substr(start));
      shown.push_back(fields);
    }
    return shown;
  }
  std::size_t closes(const std::string& number) const { return server().count("close " + number); }
};

// The page's quota of notifications: NotificationQuota::perMinute.
constexpr std::size_t quota = 5;

TEST_F(Notifications, AFloodReachesTheDesktopAsAFew) {
  startWithPage("window", {"notify"});
  ASSERT_TRUE(keyboard().press("ctrl+f"));
  ASSERT_TRUE(log().waitFor("flooded", 1, 60s)) << log().text();
  settle("flooded");
  std::this_thread::sleep_for(2s);  // what is on its way arrives
  EXPECT_EQ(notified().size(), quota) << "of 10,000 in a loop";
  // The others are closed at once, so that the page holds none of them.
  EXPECT_TRUE(log().waitFor("flood closed " + std::to_string(10000 - quota), 1, 20s))
      << log().text();
}

TEST_F(Notifications, EveryNotificationThePageClosesIsWithdrawn) {
  startWithPage("window", {"notify"});
  ASSERT_TRUE(keyboard().press("ctrl+g"));
  ASSERT_TRUE(log().waitFor("closed all", 1, 60s)) << log().text();
  settle("closed");
  std::this_thread::sleep_for(2s);
  const auto shown = notified();
  EXPECT_EQ(shown.size(), quota) << "of 200";
  for (const auto& fields : shown) {
    EXPECT_EQ(closes(fields[0]), 1u) << "notification " << fields[0] << " stayed:\n"
                                     << server().text();
  }
}

TEST_F(Notifications, TextIsPlainAndATagReplacesTheEarlierOne) {
  startWithPage("window", {"notify"});
  ASSERT_TRUE(keyboard().press("ctrl+b"));
  ASSERT_TRUE(log().waitFor("replaced", 1, 30s)) << log().text();
  ASSERT_TRUE(pollUntil([&] { return notified().size() >= 2; }, 20s)) << server().text();
  settle("replaced");
  std::this_thread::sleep_for(1s);
  const auto shown = notified();
  ASSERT_EQ(shown.size(), 2u) << server().text();
  // The server reads markup: the body's tags arrive as text, and the title holds neither the
  // direction override nor the control character.
  EXPECT_EQ(shown[0][3], "Markup");
  EXPECT_EQ(shown[0][4],
            "&lt;b&gt;bold&lt;/b&gt; &lt;a href=&quot;https://evil.example/&quot;&gt;x&lt;/a&gt;");
  // The second takes the first one's place on the screen, which is not closed for it.
  EXPECT_EQ(shown[1][3], "Second");
  EXPECT_EQ(shown[1][6], shown[0][0]) << server().text();
  EXPECT_EQ(closes(shown[0][0]), 0u) << server().text();
}

TEST_F(Notifications, ThePagesNotificationIsShownClickedAndClosedAndAFrameIsRefused) {
  startWithPage("window", {"notify"});
  ASSERT_TRUE(keyboard().press("ctrl+n"));
  EXPECT_TRUE(log().waitFor("permission granted", 1, 20s)) << log().text();
  const auto shown = serverLine("notify ");
  ASSERT_TRUE(shown) << server().text();
  // notify ID|APP|ICON|SUMMARY|BODY|ACTIONS|REPLACES
  const std::string fields = shown->substr(7);
  const std::string number = fields.substr(0, fields.find('|'));
  EXPECT_NE(fields.find("|Hello|from the page|"), std::string::npos) << *shown;
  EXPECT_NE(fields.find("app.quendrix.Quendrix"), std::string::npos) << "not the app's icon";
  EXPECT_NE(fields.find("default"), std::string::npos) << "no default action: " << *shown;

  // A frame of another origin inside the engine's page is denied, and shows nothing.
  EXPECT_TRUE(log().waitFor("frame-permission unasked denied", 1, 20s)) << log().text();

  click(number);
  EXPECT_TRUE(log().waitFor("clicked Hello", 1, 20s)) << log().text();

  // A second one, which the page closes itself.
  ASSERT_TRUE(keyboard().focus(window.id));
  ASSERT_TRUE(keyboard().press("ctrl+n"));
  ASSERT_TRUE(log().waitFor("permission granted", 2, 20s)) << log().text();
  std::optional<std::string> second;
  for (int attempt = 0; attempt < 200 && !second; ++attempt) {
    const auto lines = server().lines();
    if (std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.starts_with("notify "); }) == 2) {
      second = lines.back().substr(7);
    }
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(second) << server().text();
  ASSERT_TRUE(keyboard().press("ctrl+k"));
  EXPECT_TRUE(serverLine("close " + second->substr(0, second->find('|'))))
      << "close() did not withdraw it:\n"
      << server().text();

  // With a user's gesture in it (a click; the frame sits right of the text area) the frame is
  // still refused, and it showed nothing at all.
  const ToolRun pointer = runTool("xdotool",
                                  {"mousemove", std::to_string(window.frame.x + 600),
                                   std::to_string(window.frame.y + 200), "click", "1"},
                                  session().environment());
  ASSERT_EQ(pointer.exitStatus, 0) << pointer.errors;
  EXPECT_TRUE(log().waitFor("frame-permission clicked denied", 1, 20s)) << log().text();
  settle("frame-clicked");
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(server().text().find("from the frame"), std::string::npos) << server().text();
}

}  // namespace
}  // namespace quendrix::e2e
