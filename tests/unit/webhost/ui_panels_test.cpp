#include "webhost/ui_panels.h"

#include <gtest/gtest.h>

namespace quendrix::webhost {
namespace {

TEST(UiPanels, FileChooserTakesOneFileOnly) {
  EXPECT_EQ(fileChooserSettings(),
            (platform::OpenPanelSettings{platform::PanelChoice::files, false, std::nullopt, false,
                                         std::nullopt, std::nullopt}));
}

TEST(UiPanels, FileChooserAnswer) {
  EXPECT_EQ(fileChooserAnswer(true, "file:///home/ann/a.txt"), "file:///home/ann/a.txt");
  EXPECT_EQ(fileChooserAnswer(false, "file:///home/ann/a.txt"), std::nullopt);
  EXPECT_EQ(fileChooserAnswer(true, std::nullopt), std::nullopt);
  EXPECT_EQ(fileChooserAnswer(false, std::nullopt), std::nullopt);
}

TEST(UiPanels, AlertKeepsItsMessage) {
  EXPECT_EQ(alertSettings(""), (platform::AlertSettings{""}));
  EXPECT_EQ(alertSettings("  <b>Done</b>\n& more "),
            (platform::AlertSettings{"  <b>Done</b>\n& more "}));
}

}  // namespace
}  // namespace quendrix::webhost
