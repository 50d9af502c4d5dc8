/*
 * Checks the texts that the program hands to the desktop: notification titles and bodies, the
 * progress line for downloads, and links to files. Text from outside is first made plain and cut
 * to a limit, and a body is then escaped where the notification server may read markup. The tables
 * pair each input with its exact result.
 */
#include <gtest/gtest.h>

#include "app/download_progress.h"
#include "app/file_url.h"
#include "app/notification_text.h"

namespace quendrix::app {
namespace {

TEST(NotificationText, IsCutBetweenCharactersWithAnEllipsis) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string expected;
  } cases[] = {
      {"Hello", 10, "Hello"},
      {"Hello", 5, "Hello"},
      {"Hello!", 5, "Hell\u2026"},
      {"\u00e9\u00e9\u00e9\u00e9", 3, "\u00e9\u00e9\u2026"},  // never inside a character
      {"ok \xff\xfe", 10, "ok \uFFFD\uFFFD"},                 // not UTF-8
      {"\xe2\x82", 10, "\uFFFD\uFFFD"},                       // a cut sequence
      {"", 5, ""},
      {std::string(10000, 'a'), 120, std::string(119, 'a') + "\u2026"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cutForNotification(c.text, c.limit), c.expected) << c.text.substr(0, 20);
  }
}

TEST(NotificationText, OutsideTextArrivesPlain) {
  // Control characters are taken out, but a tab or carriage return becomes a space, and so does a
  // newline in a title; a body keeps its newlines. Only the escape byte goes, so "[31m" stays
  // behind as harmless letters. The last row puts the body limit at 600: 599 letters and the
  // ellipsis.
  struct Case {
    std::string text;
    bool body;
    std::string expected;
  } cases[] = {
      {"Hello", false, "Hello"},
      {"bell\a and\x1b[31m escape\x7f", false, "bell and[31m escape"},
      {"c1 \xc2\x85\xc2\x9b here", false, "c1  here"},
      {"lines\nand\ttabs\r", false, "lines and tabs "},
      {"lines\nkept\r\n", true, "lines\nkept \n"},
      // Embeddings, overrides, isolates and the Arabic letter mark: text that reads reversed.
      {"invoice\u202egpj.exe", false, "invoicegpj.exe"},
      {"\u202a\u202b\u202c\u202d\u2066\u2067\u2068\u2069\u061cok", false, "ok"},
      {"\u200e\u05d0 marks and letters stay \u00e9", false,
       "\u200e\u05d0 marks and letters stay \u00e9"},
      {"bad \xff", false, "bad \uFFFD"},
      // What is taken out does not count against the limit.
      {std::string(200, '\a') + "short", false, "short"},
      {std::string(700, 'b'), true, std::string(599, 'b') + "\u2026"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plainNotificationText(c.text, c.body ? notificationBodyLimit : notificationTitleLimit,
                                    c.body),
              c.expected)
        << c.text.substr(0, 30);
  }
}

TEST(NotificationText, ABodyIsEscapedForAServerThatReadsMarkupOrHasNotSaid) {
  const std::string markup = "<b>bold</b> <a href=\"https://evil.example/\">x</a> & 'y'";
  const std::string escaped =
      "&lt;b&gt;bold&lt;/b&gt; &lt;a href=&quot;https://evil.example/&quot;&gt;x&lt;/a&gt; "
      "&amp; &#39;y&#39;";
  EXPECT_EQ(notificationBody(markup, true), escaped);
  // A server that has not said may still read markup, so the unknown answer is treated as yes.
  // Escaping for one that does not would show the entities to the user.
  EXPECT_EQ(notificationBody(markup, std::nullopt), escaped);
  EXPECT_EQ(notificationBody(markup, false), markup);
}

TEST(NotificationText, DownloadIndicatorAndFolderLinks) {
  EXPECT_EQ(downloadIndicator({}), std::nullopt);
  const RunningDownload one[] = {{"big.iso", 0.375}};
  // The percentage is cut, not rounded: 0.375 is 37.5 and shows as 37 %.
  EXPECT_EQ(downloadIndicator(one), (platform::ProgressIndicator{"big.iso \u2014 37 %", 0.375}));
  const RunningDownload two[] = {{"a", 1.0}, {"b", 0.0}};
  // Several downloads share one line with their mean: 1.0 and 0.0 make 50 %.
  EXPECT_EQ(downloadIndicator(two)->text, "2 downloads \u2014 50 %");
  const RunningDownload odd[] = {{"a", -3}, {"b", std::numeric_limits<double>::quiet_NaN()}};
  // A negative fraction and one that is not a number still give a usable 0.
  EXPECT_EQ(downloadIndicator(odd)->fraction, 0);

  // Slashes stay, while the space, "%", "#" and each byte beyond ASCII are percent-encoded.
  EXPECT_EQ(fileURL("/home/a b/%x#\xc3\xa9"), "file:///home/a%20b/%25x%23%C3%A9");
}

}  // namespace
}  // namespace quendrix::app
