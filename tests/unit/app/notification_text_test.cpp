/*
 * Checks the short texts shown outside the page: notification text cut to a length, the line that
 * sums up running downloads, and file links. These are plain functions with no shared state, so
 * the cases can run in any order.
 */
#include <gtest/gtest.h>

#include "app/download_progress.h"
#include "app/file_url.h"
#include "app/notification_text.h"

namespace quendrix::app {
namespace {

// The limit counts characters and includes the ellipsis: "Hello!" at 5 keeps four letters plus the
// ellipsis, and 10000 letters at 120 keep 119.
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

TEST(NotificationText, DownloadIndicatorAndFolderLinks) {
  EXPECT_EQ(downloadIndicator({}), std::nullopt);
  const RunningDownload one[] = {{"big.iso", 0.375}};
  // The shown percentage is rounded down, 37.5 to 37, while the fraction keeps its exact value.
  EXPECT_EQ(downloadIndicator(one), (platform::ProgressIndicator{"big.iso \u2014 37 %", 0.375}));
  const RunningDownload two[] = {{"a", 1.0}, {"b", 0.0}};
  // Several downloads share one plain average: (1.0 + 0.0) / 2 gives 50 %.
  EXPECT_EQ(downloadIndicator(two)->text, "2 downloads \u2014 50 %");
  const RunningDownload odd[] = {{"a", -3}, {"b", std::numeric_limits<double>::quiet_NaN()}};
  EXPECT_EQ(downloadIndicator(odd)->fraction, 0);

  // Slashes stay, while the space, the percent sign, the hash and both bytes of the accented
  // letter are escaped.
  EXPECT_EQ(fileURL("/home/a b/%x#\xc3\xa9"), "file:///home/a%20b/%25x%23%C3%A9");
}

}  // namespace
}  // namespace quendrix::app
