/*
 * Drives PageDialogs with fake panels and a made-up clock, so that dialogs stay open until a test
 * answers them. A request goes through run() to the panels, and the answer comes back through a
 * callback into one shared list. The tests follow the limit on repeated dialogs: when the choice
 * to stop them is offered, how long it holds, and how pageLoaded() ends it. They also cover
 * dismissal, a null window and oversized messages.
 */
#include "app/page_dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/fake_panels.h"
#include "tests/support/fake_window.h"

namespace quendrix::app {
namespace {

using namespace std::chrono_literals;
using platform::ModalResponse;
using platform::PageDialogResponse;
using platform::ScriptDialogAnswer;
using platform::ScriptDialogKind;

class PageDialogsTest : public ::testing::Test {
 protected:
  // Asks for a dialog `at` after the start; its answer goes into `answers` in order.
  void ask(ScriptDialogKind kind, std::chrono::milliseconds at, std::string message = "hello") {
    // The time is passed in with each request, so a test spanning minutes needs no waiting.
    dialogs.run(
        &window, {kind, message, "default"},
        [this](const ScriptDialogAnswer& answer) { answers.push_back(answer); }, start + at);
  }
  // at() throws for a dialog that was not shown, so a wrong index fails the test instead of
  // reading past the end.
  bool offered(std::size_t index) const {
    return panels->pageDialogs.at(index).settings.offersSuppression;
  }

  // The order of these members matters: the panels and the window are built from the journal, and
  // the dialogs from the panels.
  std::shared_ptr<testing::Journal> journal = std::make_shared<testing::Journal>();
  std::shared_ptr<testing::FakePanels> panels = std::make_shared<testing::FakePanels>(journal);
  testing::FakeWindow window{journal, {}};
  PageDialogs dialogs{panels, "Quendrix"};
  std::vector<ScriptDialogAnswer> answers;
  const PageDialogs::Clock::time_point start{std::chrono::hours(1)};
};

TEST_F(PageDialogsTest, ADialogReturnsAtOnceAndAnswersWhenItEnds) {
  ask(ScriptDialogKind::prompt, 0ms, "Your name?");
  ASSERT_EQ(panels->pageDialogs.size(), 1u);
  EXPECT_EQ(panels->pageDialogs[0].window, &window);
  EXPECT_EQ(panels->pageDialogs[0].settings.title, "Quendrix");
  EXPECT_EQ(panels->pageDialogs[0].settings.defaultText, "default");
  EXPECT_TRUE(answers.empty());
  // Confirming gives true together with the typed text. The list was still empty just above, which
  // shows that run() does not wait for the user.
  panels->answerDialog(0, {ModalResponse::ok, "Ann", false});
  EXPECT_EQ(answers, (std::vector<ScriptDialogAnswer>{{true, "Ann"}}));
}

TEST_F(PageDialogsTest, TheFourthWithinTenSecondsOffersNoMoreWhichHoldsUntilTheNextPage) {
  // Spread out, no choice is offered.
  for (int i = 0; i < 4; ++i) {
    // Dialogs at 0, 11, 22 and 33 seconds: no two fall within the same ten seconds, so a total of
    // four is not enough by itself.
    ask(ScriptDialogKind::alert, std::chrono::seconds(11 * i));
    EXPECT_FALSE(offered(i)) << i;
    panels->answerDialog(i, {ModalResponse::ok, "", false});
  }
  // Three within ten seconds: the fourth offers it.
  for (int i = 0; i < 3; ++i) {
    ask(ScriptDialogKind::alert, 100s + std::chrono::seconds(i));
    // The index is taken from the list's end because the four dialogs of the first loop are still
    // in it.
    panels->answerDialog(panels->pageDialogs.size() - 1, {ModalResponse::ok, "", false});
  }
  // At 105 s the dialogs from 100, 101 and 102 s are all less than ten seconds old, which makes
  // this the fourth.
  ask(ScriptDialogKind::confirm, 105s);
  const std::size_t fourth = panels->pageDialogs.size() - 1;
  ASSERT_TRUE(offered(fourth));
  // Emptied so that the count of four below means this answer and the three given without a
  // dialog.
  answers.clear();
  panels->answerDialog(fourth, {ModalResponse::cancel, "", true});
  EXPECT_EQ(answers, (std::vector<ScriptDialogAnswer>{{false, std::nullopt}}));

  // From then on nothing is shown and each script gets false or null at once.
  ask(ScriptDialogKind::alert, 106s);
  ask(ScriptDialogKind::prompt, 200s);
  ask(ScriptDialogKind::confirm, 300s);
  EXPECT_EQ(panels->pageDialogs.size(), fourth + 1);
  EXPECT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[2], (ScriptDialogAnswer{false, std::nullopt}));

  // The next page may show dialogs again, counted afresh.
  dialogs.pageLoaded();
  ask(ScriptDialogKind::alert, 301s);
  // Just one more dialog than before: the three silent requests never reached the panels.
  ASSERT_EQ(panels->pageDialogs.size(), fourth + 2);
  EXPECT_FALSE(offered(fourth + 1));
}

TEST_F(PageDialogsTest, AChoiceMadeOnAnEarlierPageHoldsForNone) {
  for (int i = 0; i < 4; ++i) {
    // These four are left unanswered, so the fourth is still open when the next page loads.
    ask(ScriptDialogKind::alert, std::chrono::seconds(i));
  }
  ASSERT_TRUE(offered(3));
  dialogs.pageLoaded();
  // The user ticks the box on a dialog of the old page. The choice must not silence the new page,
  // so the request at 5 s is shown as the fifth dialog.
  panels->answerDialog(3, {ModalResponse::cancel, "", true});
  ask(ScriptDialogKind::alert, 5s);
  EXPECT_EQ(panels->pageDialogs.size(), 5u);
}

TEST_F(PageDialogsTest, DismissingEndsEveryDialogAndPanelAsCancelled) {
  bool panelCancelled = false;
  // A file panel that was not opened through PageDialogs is dismissed too.
  panels->beginOpenPanel(window, {}, [&](ModalResponse response, auto) {
    panelCancelled = response == ModalResponse::cancel;
  });
  ask(ScriptDialogKind::alert, 0ms);
  ask(ScriptDialogKind::confirm, 1ms);
  ask(ScriptDialogKind::prompt, 2ms);
  ask(ScriptDialogKind::beforeUnload, 3ms);
  dialogs.dismissAll();
  EXPECT_TRUE(panelCancelled);
  EXPECT_EQ(panels->openDialogs(), 0u);
  // The page about to be left is let go; the others get false and null.
  EXPECT_EQ(answers, (std::vector<ScriptDialogAnswer>{
                         {false, std::nullopt},
                         {false, std::nullopt},
                         {false, std::nullopt},
                         {true, std::nullopt},
                     }));
  // Afterwards dialogs show again: the quit may still ask the page.
  ask(ScriptDialogKind::alert, 4ms);
  EXPECT_EQ(panels->openDialogs(), 1u);
}

TEST_F(PageDialogsTest, WithoutAWindowNothingIsShown) {
  dialogs.run(
      nullptr, {ScriptDialogKind::prompt, "x", "y"},
      [this](const ScriptDialogAnswer& answer) { answers.push_back(answer); }, start);
  // With no window to attach to, the script is answered during the call itself, so it is not left
  // waiting.
  EXPECT_TRUE(panels->pageDialogs.empty());
  EXPECT_EQ(answers, (std::vector<ScriptDialogAnswer>{{false, std::nullopt}}));
}

TEST_F(PageDialogsTest, AHugeMessageIsCutBeforeItIsShown) {
  ask(ScriptDialogKind::alert, 0ms, std::string(50'000'000, 'x'));
  // Fifty million characters must shrink to fewer than 10,100 bytes. The bound leaves a little
  // room above 10,000.
  EXPECT_LT(panels->pageDialogs[0].settings.messageText.size(), 10'100u);
}

}  // namespace
}  // namespace quendrix::app
