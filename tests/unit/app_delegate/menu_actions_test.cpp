/*
 * Sends menu actions to the application delegate and checks who receives them. The harness
 * journals calls on the fake application, window and web view in order, and keeps details such as
 * zooms and print names in lists. Most tests launch first, because that creates the window and the
 * web view; the ones that don't check what works without them. The zoom tests also follow the
 * value from the store to the page and back.
 */
#include <gtest/gtest.h>

#include <variant>

#include "app/app_delegate.h"
#include "app/menu.h"
#include "tests/support/app_delegate_harness.h"
#include "tests/support/app_delegate_test_access.h"

namespace quendrix::testing {
namespace {

using platform::EditingCommand;
using platform::MenuAction;

// Each menu item reaches the one that answers it: the page's focused element, the window, the
// application, or the delegate itself for Reload.
TEST(AppDelegateMenu, EveryActionReachesItsResponder) {
  struct Case {
    MenuAction action;
    // The first new line the action must leave in the journal.
    const char* journalEntry;
  };
  const Case cases[] = {
      {MenuAction::about, "application.orderFrontStandardAboutPanel"},
      {MenuAction::hide, "application.hide"},
      {MenuAction::quit, "webView.tryClose"},  // the page is asked first
      {MenuAction::undo, "webView.executeEditingCommand"},
      {MenuAction::redo, "webView.executeEditingCommand"},
      {MenuAction::cut, "webView.executeEditingCommand"},
      {MenuAction::copy, "webView.executeEditingCommand"},
      {MenuAction::paste, "webView.executeEditingCommand"},
      {MenuAction::selectAll, "webView.executeEditingCommand"},
      {MenuAction::reload, "webView.reload"},
      {MenuAction::zoomIn, "webView.setZoom"},
      {MenuAction::zoomOut, "webView.setZoom"},
      {MenuAction::print, "webView.print"},
      {MenuAction::minimize, "window.miniaturize"},
      {MenuAction::close, "window.performClose"},
  };
  for (const auto& c : cases) {
    // A fresh harness for each row, since quitting or closing would affect the rows after it.
    AppDelegateHarness harness;
    harness.launch();
    // The engine's page is shown: a status page would be shown again instead.
    app::AppDelegateTestAccess::engineAddressFound(*harness.delegate, "http://127.0.0.1:1/#ab");
    // Launching and loading the page have already filled the journal, so this count marks where
    // the action's own entries begin.
    const std::size_t before = harness.journal->entries().size();
    harness.delegate->performMenuAction(c.action);
    // Quit and Close end the dialogs first, whatever the window shows; closing the window asks
    // the page in turn.
    auto entries = harness.journal->entries();
    std::erase(entries, std::string("panels.cancelAll"));
    // Closing leaves two entries, the window's performClose and then the page's tryClose; the
    // other actions leave one.
    ASSERT_EQ(entries.size(), before + (c.action == MenuAction::close ? 2 : 1)) << c.journalEntry;
    EXPECT_EQ(entries[before], c.journalEntry);
  }
}

// An action the table forgot would do nothing: every item of the menu, and every action there
// is (full screen is the last), has its handler.
TEST(AppDelegateMenu, EveryActionHasItsHandler) {
  // Not launched: the handlers can be looked up before there is a window or a web view.
  AppDelegateHarness harness;
  for (const platform::Menu& menu : app::mainMenu()) {
    for (const platform::MenuEntry& entry : menu.entries) {
      // An entry is a variant, and those that hold no item have no action to look up.
      if (const auto* item = std::get_if<platform::MenuItem>(&entry)) {
        EXPECT_TRUE(app::AppDelegateTestAccess::handlesMenuAction(*harness.delegate, item->action))
            << item->title;
      }
    }
  }
  // Relies on the enumerators running from 0 without gaps. An action added after toggleFullScreen
  // is not covered until this bound is moved.
  for (int action = 0; action <= static_cast<int>(MenuAction::toggleFullScreen); ++action) {
    EXPECT_TRUE(app::AppDelegateTestAccess::handlesMenuAction(*harness.delegate,
                                                              static_cast<MenuAction>(action)))
        << action;
  }
}

TEST(AppDelegateMenu, EditingItemsRunTheirOwnCommand) {
  AppDelegateHarness harness;
  harness.launch();
  // Sent in one run, so the list below proves both the mapping and the order. The starting page is
  // still showing, and the commands reach the web view all the same.
  for (const MenuAction action : {MenuAction::undo, MenuAction::redo, MenuAction::cut,
                                  MenuAction::copy, MenuAction::paste, MenuAction::selectAll}) {
    harness.delegate->performMenuAction(action);
  }
  EXPECT_EQ(harness.webView().editingCommands,
            (std::vector<EditingCommand>{EditingCommand::undo, EditingCommand::redo,
                                         EditingCommand::cut, EditingCommand::copy,
                                         EditingCommand::paste, EditingCommand::selectAll}));
}

TEST(AppDelegateMenu, PrintProposesAFileNamedForThePage) {
  AppDelegateHarness harness;
  harness.launch();
  app::AppDelegateTestAccess::engineAddressFound(*harness.delegate, "http://127.0.0.1:1/#ab");
  harness.webView().pageTitle = "Flows/March";
  harness.delegate->performMenuAction(MenuAction::print);
  // With no title the name falls back to "Quendrix.pdf", while the slash in the first title became
  // a hyphen.
  harness.webView().pageTitle.reset();
  harness.delegate->performMenuAction(MenuAction::print);
  EXPECT_EQ(harness.webView().printFileNames,
            (std::vector<std::string>{"Flows-March.pdf", "Quendrix.pdf"}));
}

TEST(AppDelegateMenu, BeforeLaunchNothingButTheApplicationAnswers) {
  AppDelegateHarness harness;
  for (const MenuAction action : {MenuAction::copy, MenuAction::reload, MenuAction::close}) {
    // These need a web view or a window, and neither exists yet, so they must pass without a
    // trace.
    harness.delegate->performMenuAction(action);
  }
  EXPECT_TRUE(harness.journal->entries().empty());
  harness.delegate->performMenuAction(MenuAction::quit);
  // With no page to ask, Quit ends the application directly.
  EXPECT_EQ(harness.application->terminations, 1);
}

TEST(AppDelegateMenu, TheZoomStepsAndIsKeptForTheNextRun) {
  AppDelegateHarness harness;
  harness.zoomStore->stored = 110;
  harness.launch();
  // The store holds whole percents and the web view takes a factor, so 110 becomes 1.1. Applying
  // it at launch does not save it again, as the list of saves below starts with 125.
  EXPECT_EQ(harness.webView().zooms, (std::vector<double>{1.1}));
  harness.delegate->performMenuAction(MenuAction::zoomIn);
  harness.delegate->performMenuAction(MenuAction::zoomIn);
  harness.delegate->performMenuAction(MenuAction::zoomOut);
  // The steps are uneven: from 110 it goes up to 125 and 150, then back to 125.
  EXPECT_EQ(harness.webView().zooms, (std::vector<double>{1.1, 1.25, 1.5, 1.25}));
  EXPECT_EQ(harness.zoomStore->saves, (std::vector<std::int64_t>{125, 150, 125}));
  harness.delegate->performMenuAction(MenuAction::actualSize);
  harness.delegate->performMenuAction(MenuAction::actualSize);  // no change, nothing written
  EXPECT_EQ(harness.webView().zooms.back(), 1.0);
  // Actual size goes from 125 straight to 100, skipping 110, and is saved once although it was
  // chosen twice.
  EXPECT_EQ(harness.zoomStore->saves, (std::vector<std::int64_t>{125, 150, 125, 100}));
}

TEST(AppDelegateMenu, AZoomThatIsNoStepIsNotTakenAndTheWheelZooms) {
  // 0, 99 and 5000 are no steps and are ignored. 100 is one but is the size the page already has,
  // so no zoom is set for it either.
  for (const std::int64_t stored : {0L, 99L, 100L, 5000L}) {
    AppDelegateHarness harness;
    harness.zoomStore->stored = stored;
    harness.launch();
    EXPECT_TRUE(harness.webView().zooms.empty()) << stored;
    EXPECT_TRUE(harness.delegate->wheelWithPrimaryModifier(-1)) << stored;
    EXPECT_TRUE(harness.delegate->wheelWithPrimaryModifier(-1)) << stored;
    // A negative turn zooms in. Starting at 100 for each stored value, two turns give 110 and 125
    // percent.
    EXPECT_EQ(harness.webView().zooms, (std::vector<double>{1.1, 1.25})) << stored;
  }
  AppDelegateHarness before;
  // The return value tells whether the wheel was used for zooming; before launch it was not.
  EXPECT_FALSE(before.delegate->wheelWithPrimaryModifier(-1)) << "no page to zoom yet";
}

}  // namespace
}  // namespace quendrix::testing
