// A page's notification becomes the app's desktop notification, on a notification server of
// the session's bus; its click reaches the page, and the page's close() withdraws it. A frame of
// another origin is refused.

#include <filesystem>
#include <fstream>

#include "tests/e2e/app/notification_test.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class Notifications : public NotificationTest {};

TEST_F(Notifications, ThePagesNotificationIsShownClickedAndClosedAndAFrameIsRefused) {
  startWithPage("window", {"notify"});
  ASSERT_TRUE(keyboard().press("ctrl+n"));
  EXPECT_TRUE(log().waitFor("permission granted", 1, 20s)) << log().text();
  const auto shown = serverLine("notify ");
  ASSERT_TRUE(shown) << server().text();
  // notify ID|APP|ICON|SUMMARY|BODY|ACTIONS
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
