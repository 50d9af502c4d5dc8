/*
 * Runs printFileName on page titles and compares the exact bytes of the PDF name it gives back. A
 * table covers cleaning and the fallback name, and a second test covers the cut of a long title.
 */
#include "app/print_file_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendrix::app {
namespace {

TEST(PrintFileName, IsOneSafeNameInAFolder) {
  struct Case {
    std::optional<std::string> title;
    std::string name;
  };
  // Leading dots and spaces go first, then a slash becomes a hyphen: "../secret" loses ".." and
  // ends as "-secret.pdf".
  const std::vector<Case> cases{
      {"Quarterly report", "Quarterly report.pdf"},
      {"Q1/Q2 ../../etc/passwd", "Q1-Q2 ..-..-etc-passwd.pdf"},
      {"../secret", "-secret.pdf"},
      {".hidden", "hidden.pdf"},
      {"  . . dots", "dots.pdf"},
      {"tab\there\nnew\x7fline\x01", "tab here new line.pdf"},
      {"  spaced   out  ", "spaced out.pdf"},
      {"Report.PDF", "Report.PDF"},
      {"Flow – Ünïcode 図", "Flow – Ünïcode 図.pdf"},
      {"bad \xff byte", "bad \xEF\xBF\xBD byte.pdf"},
      {"", "Quendrix.pdf"},
      {"   \t", "Quendrix.pdf"},
      {"...", "Quendrix.pdf"},
      {std::nullopt, "Quendrix.pdf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printFileName(c.title), c.name) << c.title.value_or("<none>");
  }
}

TEST(PrintFileName, ALongTitleIsCutWithinAFileNamesLength) {
  const std::string name = printFileName(std::string(300, 'a'));
  EXPECT_EQ(name, std::string(59, 'a') + "\u2026.pdf");
  // Four-byte characters stay whole and within the 255 bytes a file name may have.
  std::string wide;
  for (int i = 0; i < 100; ++i) {
    wide += "\U0001F600";
  }
  const std::string cut = printFileName(wide);
  EXPECT_LE(cut.size(), 255u);
  EXPECT_EQ(cut.substr(cut.size() - 7), "\u2026.pdf");
  // The tail is 7 bytes, three for the ellipsis in UTF-8 and four for ".pdf"; a remainder here
  // would mean a split character.
  EXPECT_EQ((cut.size() - 7) % 4, 0u);
}

}  // namespace
}  // namespace quendrix::app
