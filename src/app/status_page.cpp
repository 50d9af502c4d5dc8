/*
 * Assembles small HTML pages from a fixed head, the escaped message and a fixed tail; the reload
 * variant puts a styled link before the tail. Both builders pass the message through
 * appendEscaped().
 */
#include "app/status_page.h"

#include "webhost/navigation_policy.h"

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

// Stops the build when an edit changes the head's length; the count includes the line feed.
static_assert(head.size() == 159);

// In the text's colour, readable wherever the text is.
constexpr std::string_view reloadButtonStyle =
    "margin-left:16px;padding:4px 14px;border:1px solid currentColor;border-radius:6px;"
    "color:inherit;text-decoration:none";

// The message lands between tags, never inside an attribute, so replacing "<" keeps it from
// opening a tag: "a<b" becomes "a&lt;b".
void appendEscaped(std::string& page, std::string_view message) {
  for (char c : message) {
    if (c == '<') {
      page += "&lt;";
    } else {
      page += c;
    }
  }
}

}  // namespace

// Returns plain text, not HTML: the escaping is left to the page builders.
std::string launchFailedMessage(std::string_view description) {
  std::string message(launchFailedPrefix);
  message += description;
  return message;
}

std::string statusPage(std::string_view message) {
  std::string page(head);
  // Sized for the unescaped message; each "<" needs three bytes more, and the string may then
  // grow.
  page.reserve(head.size() + message.size() + tail.size());
  appendEscaped(page, message);
  page += tail;
  return page;
}

std::string statusPageWithReload(std::string_view message) {
  std::string page(head);
  appendEscaped(page, message);
  page += "<a href=\"";
  // Written unescaped inside a quoted attribute, so the address must not contain a double quote.
  page += webhost::reloadAddress;
  page += "\" style=\"";
  page += reloadButtonStyle;
  page += "\">Reload</a>";
  page += tail;
  return page;
}

}  // namespace quendrix::app
