/*
 * Checks the small HTML page that shows a status message, comparing whole strings so that any
 * change to the markup is noticed. Messages are built as plain text, and statusPage() does the
 * escaping when it puts them between a fixed head and tail.
 */
#include "app/status_page.h"

#include <gtest/gtest.h>

namespace quendrix::app {
namespace {

constexpr std::string_view head =
    "<html><body style=\"margin:0;height:100vh;display:flex;align-items:center;"
    "justify-content:center;\nfont:15px -apple-system;color:#8E8378;background:transparent\">";
constexpr std::string_view tail = "</body></html>";

std::string page(std::string_view body) {
  return std::string(head) + std::string(body) + std::string(tail);
}

TEST(StatusPage, EmptyMessageIsHeadAndTail) {
  // The head's 159 bytes and the tail's 14 make the 173 of an empty page.
  EXPECT_EQ(head.size(), 159u);
  EXPECT_EQ(statusPage(""), page(""));
  EXPECT_EQ(statusPage("").size(), 173u);
}

TEST(StatusPage, StartingMessageIsOneEllipsisCharacter) {
  EXPECT_EQ(startingMessage, "Starting Quendrix\u2026");
  // 173 bytes plus 17 for the words and 3 for the ellipsis in UTF-8.
  EXPECT_EQ(statusPage(startingMessage).size(), 193u);
}

// An ampersand is left as it is, so a message that already holds an entity is not escaped twice.
TEST(StatusPage, OnlyLessThanIsEscaped) {
  struct Case {
    std::string_view message;
    std::string_view body;
  };
  const Case cases[] = {
      {"a<b>c", "a&lt;b>c"},
      {"<<", "&lt;&lt;"},
      {"&lt; stays", "&lt; stays"},
      {"& \" ' >\nline\r\xC3\xA9", "& \" ' >\nline\r\xC3\xA9"},
      {"<script>alert(1)</script>", "&lt;script>alert(1)&lt;/script>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(statusPage(c.message), page(c.body)) << c.message;
  }
}

TEST(StatusPage, MessagesAreTheShellsOwn) {
  EXPECT_EQ(stoppedMessage, "Quendrix stopped unexpectedly. Quit and open it again.");
  EXPECT_EQ(launchFailedMessage("No such file: <node>"),
            "Couldn't start Quendrix: No such file: <node>");
  EXPECT_EQ(statusPage(launchFailedMessage("bad <path>")),
            page("Couldn't start Quendrix: bad &lt;path>"));
}

}  // namespace
}  // namespace quendrix::app
