#include "webhost/ui_panels.h"

#include <gtest/gtest.h>

namespace quendrix::webhost {
namespace {

TEST(UiPanels, FileChooserTakesOneFileOnly) {
  EXPECT_TRUE(fileChooserSettings.canChooseFiles);
  EXPECT_FALSE(fileChooserSettings.canChooseDirectories);
  EXPECT_FALSE(fileChooserSettings.allowsMultipleSelection);
}

TEST(UiPanels, FileChooserAnswer) {
  EXPECT_EQ(fileChooserAnswer(true, "file:///home/ann/a.txt"), "file:///home/ann/a.txt");
  EXPECT_EQ(fileChooserAnswer(false, "file:///home/ann/a.txt"), std::nullopt);
  EXPECT_EQ(fileChooserAnswer(true, std::nullopt), std::nullopt);
  EXPECT_EQ(fileChooserAnswer(false, std::nullopt), std::nullopt);
}

TEST(UiPanels, AlertKeepsItsMessage) {
  EXPECT_EQ(alertSettings(""), (AlertSettings{"", 1}));
  EXPECT_EQ(alertSettings("  <b>Done</b>\n& more "), (AlertSettings{"  <b>Done</b>\n& more ", 1}));
}

}  // namespace
}  // namespace quendrix::webhost
