#include "app/status_page.h"

namespace quendrix::app {

namespace {

// One line feed separates the layout from the text style; nothing else is between the pieces.
constexpr std::string_view head =
    "<html><body style=\""
    "margin:0;height:100vh;display:flex;align-items:center;justify-content:center;"
    "\n"
    "font:15px -apple-system;color:#8E8378;background:transparent"
    "\">";
constexpr std::string_view tail = "</body></html>";

static_assert(head.size() == 159);

}  // namespace

std::string launchFailedMessage(std::string_view description) {
  std::string message(launchFailedPrefix);
  message += description;
  return message;
}

std::string statusPage(std::string_view message) {
  std::string page(head);
  page.reserve(head.size() + message.size() + tail.size());
  for (char c : message) {
    if (c == '<') {
      page += "&lt;";
    } else {
      page += c;
    }
  }
  page += tail;
  return page;
}

}  // namespace quendrix::app
