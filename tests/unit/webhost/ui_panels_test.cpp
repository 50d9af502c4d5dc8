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

TEST(UiPanels, ADialogMessageIsBoundedByCharactersAndLines) {
  const std::string cut(cutMark);
  const std::string tenThousand(dialogMessageCharacters, 'x');
  std::string fiftyLines;
  for (int i = 0; i < 49; ++i) {
    fiftyLines += "line\n";
  }
  fiftyLines += "line";
  const std::string e = "\xc3\xa9";  // one character in two bytes
  std::string accents;
  for (std::size_t i = 0; i < dialogMessageCharacters; ++i) {
    accents += e;
  }
  struct Case {
    std::string message;
    std::string shown;
  };
  const Case cases[] = {
      {"", ""},
      {"  <b>Done</b>\n& more ", "  <b>Done</b>\n& more "},
      {tenThousand, tenThousand},
      {tenThousand + "y", tenThousand + cut},
      {fiftyLines, fiftyLines},
      {fiftyLines + "\nmore", fiftyLines + cut},
      {accents, accents},
      {accents + e, accents + cut},
      // bytes that are not UTF-8 count one each and are never split from a sequence
      {std::string(dialogMessageCharacters - 1, 'x') + e + "z",
       std::string(dialogMessageCharacters - 1, 'x') + e + cut},
      {std::string(dialogMessageCharacters - 1, 'x') + "\xff\xfe",
       std::string(dialogMessageCharacters - 1, 'x') + "\xff" + cut},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(boundedMessage(c.message), c.shown) << c.message.substr(0, 40);
  }
  // Fifty million characters: what is kept does not grow with them.
  const std::string huge(50'000'000, 'x');
  EXPECT_EQ(boundedMessage(huge).size(), dialogMessageCharacters + cut.size());
}

TEST(UiPanels, PageDialogsAreTitledWithTheApplicationsName) {
  using platform::PageDialogKind;
  using platform::ScriptDialogKind;
  const auto settings =
      pageDialogSettings({ScriptDialogKind::prompt, "Name?", "default"}, "Quendrix", true);
  EXPECT_EQ(settings, (platform::PageDialogSettings{PageDialogKind::prompt, "Quendrix", "Name?",
                                                    "default", true}));
  EXPECT_EQ(
      pageDialogSettings({ScriptDialogKind::confirm, "Sure?", "ignored"}, "Quendrix", false),
      (platform::PageDialogSettings{PageDialogKind::confirm, "Quendrix", "Sure?", "", false}));
  EXPECT_EQ(
      pageDialogSettings({ScriptDialogKind::beforeUnload, "Leave?", ""}, "Quendrix", false).kind,
      PageDialogKind::leavePage);
  EXPECT_EQ(pageDialogSettings({ScriptDialogKind::alert, "", ""}, "Quendrix", false).kind,
            PageDialogKind::alert);
}

TEST(UiPanels, PageDialogAnswersAreWhatTheScriptExpects) {
  using platform::ModalResponse;
  using platform::PageDialogResponse;
  using platform::ScriptDialogAnswer;
  using platform::ScriptDialogKind;
  const PageDialogResponse ok{ModalResponse::ok, "typed", false};
  const PageDialogResponse okEmpty{ModalResponse::ok, "", false};
  const PageDialogResponse cancel{ModalResponse::cancel, "typed", false};
  const PageDialogResponse noMore{ModalResponse::cancel, "typed", true};
  struct Case {
    ScriptDialogKind kind;
    PageDialogResponse response;
    ScriptDialogAnswer answer;
  };
  const Case cases[] = {
      {ScriptDialogKind::confirm, ok, {true, std::nullopt}},
      {ScriptDialogKind::confirm, cancel, {false, std::nullopt}},
      {ScriptDialogKind::confirm, noMore, {false, std::nullopt}},
      {ScriptDialogKind::prompt, ok, {true, "typed"}},
      {ScriptDialogKind::prompt, okEmpty, {true, ""}},
      {ScriptDialogKind::prompt, cancel, {false, std::nullopt}},
      {ScriptDialogKind::prompt, noMore, {false, std::nullopt}},
      {ScriptDialogKind::beforeUnload, ok, {true, std::nullopt}},
      {ScriptDialogKind::beforeUnload, cancel, {false, std::nullopt}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pageDialogAnswer(c.kind, c.response), c.answer) << static_cast<int>(c.kind);
  }
  // Unshown: false and null, but a page about to be left is let go.
  EXPECT_EQ(unshownDialogAnswer(ScriptDialogKind::prompt),
            (ScriptDialogAnswer{false, std::nullopt}));
  EXPECT_EQ(unshownDialogAnswer(ScriptDialogKind::confirm),
            (ScriptDialogAnswer{false, std::nullopt}));
  EXPECT_TRUE(unshownDialogAnswer(ScriptDialogKind::beforeUnload).confirmed);
}

}  // namespace
}  // namespace quendrix::webhost
