/*
 * Checks the menu bar as data: titles, shortcuts and order, who answers each action, and which
 * items act before the page does. Two helpers turn a menu into short lines of text, so that a
 * whole menu is compared at once and a failure shows the differing entry. Other tests walk every
 * item instead, and so hold newly added items to the same rules: a mnemonic of its own and the
 * expected responder. The last one covers the table that ties actions to handlers.
 */
#include "app/menu.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <set>
#include <vector>

#include "app/menu_actions.h"

namespace quendrix::app {
namespace {

using platform::Menu;
using platform::MenuAction;
using platform::MenuItem;

// "^z" for Ctrl+Z, "^Z" with Shift as well, "^k+" for the keypad's plus.
std::string keys(const MenuItem& item) {
  std::string out;
  for (const platform::KeyShortcut& key : item.keys) {
    out += out.empty() ? "" : " ";
    // A function key number of 0 means an ordinary character. Function keys are written by number
    // alone, as in "F5".
    if (key.functionKey) {
      out += "F" + std::to_string(key.functionKey);
      continue;
    }
    out += (key.modifiers & platform::primaryModifier) ? "^" : "";
    out += key.keypad ? "k" : "";
    const bool shift = key.modifiers & platform::shiftModifier;
    // Shift is shown by the capital: 'z' becomes 'z' - 'a' + 'A', which is 'Z'. The sum holds for
    // lower-case letters only, so a shortcut with Shift has to store one.
    out += shift ? static_cast<char>(key.character - 'a' + 'A') : key.character;
  }
  return out;
}

// One line per entry: "title|keys" for items, "-" for separators.
std::vector<std::string> lines(const Menu& menu) {
  std::vector<std::string> out;
  for (const auto& entry : menu.entries) {
    // An entry is either an item or a separator, so whatever is not an item becomes "-".
    if (const auto* item = std::get_if<MenuItem>(&entry)) {
      out.push_back(std::string(item->title) + "|" + keys(*item));
    } else {
      out.push_back("-");
    }
  }
  return out;
}

TEST(Menu, BarMatchesTheTable) {
  const auto bar = mainMenu();
  ASSERT_EQ(bar.size(), 4u);
  // The first menu has no title in the table; its place in the bar marks it as the application's.
  EXPECT_EQ(bar[0].title, "");
  EXPECT_EQ(lines(bar[0]), (std::vector<std::string>{"_About Quendrix|", "-", "_Hide Quendrix|^h",
                                                     "_Print\u2026|^p", "_Quit Quendrix|^q"}));
  EXPECT_EQ(bar[1].title, "_Edit");
  EXPECT_EQ(lines(bar[1]),
            (std::vector<std::string>{"_Undo|^z", "_Redo|^Z", "-", "Cu_t|^x", "_Copy|^c",
                                      "_Paste|^v", "Select _All|^a", "-", "_Find\u2026|^f"}));
  EXPECT_EQ(bar[2].title, "_View");
  // One action may have several shortcuts. Plus and equals both zoom in, as does the keypad's
  // plus, which is listed as a key of its own.
  EXPECT_EQ(lines(bar[2]), (std::vector<std::string>{"_Reload|^r F5", "-", "Zoom _In|^+ ^= ^k+",
                                                     "Zoom _Out|^- ^k-", "Actual _Size|^0 ^k0", "-",
                                                     "_Full Screen|F11"}));
  EXPECT_EQ(bar[3].title, "_Window");
  EXPECT_EQ(lines(bar[3]), (std::vector<std::string>{"_Minimize|^m", "_Close|^w"}));
  EXPECT_FALSE(bar[0].windowsMenu || bar[1].windowsMenu || bar[2].windowsMenu);
  EXPECT_TRUE(bar[3].windowsMenu);
}

// While inspection is on, the View menu ends with the inspector; the bar is the same otherwise.
TEST(Menu, TheInspectorHasAnItemOnlyWhileInspectionIsOn) {
  const auto off = mainMenu(false);
  const auto on = mainMenu(true);
  ASSERT_EQ(on.size(), off.size());
  for (std::size_t index = 0; index < on.size(); ++index) {
    std::vector<std::string> expected = lines(off[index]);
    // Index 2 is the View menu. Building the expectation from the bar without inspection means
    // that a change to any shared item needs no change here.
    if (index == 2) {
      expected.insert(expected.end(), {"-", "Inspect _Page|^I F12"});
    }
    EXPECT_EQ(lines(on[index]), expected) << index;
  }
}

// The keyboard reaches every menu and item by its letter: one "_" before a letter or digit in
// each title, and no two alike in one menu or in the bar.
TEST(Menu, EveryMenuAndItemHasAMnemonicOfItsOwn) {
  // Gives the letter after the one underscore, in lower case: "Cu_t" gives 't'. No underscore, a
  // second one, or one at the end or before a sign gives nothing. The casts to unsigned char are
  // needed because titles hold bytes above 127, for which isalnum and tolower are undefined on a
  // negative char.
  const auto mnemonic = [](std::string_view title) -> std::optional<char> {
    const auto at = title.find('_');
    if (at == std::string_view::npos || at + 1 >= title.size() ||
        title.find('_', at + 1) != std::string_view::npos ||
        !std::isalnum(static_cast<unsigned char>(title[at + 1]))) {
      return std::nullopt;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(title[at + 1])));
  };
  // The application menu is named after the application, its mnemonic the name's first letter.
  for (const bool inspection : {false, true}) {
    std::set<char> bar{'q'};
    for (const Menu& menu : mainMenu(inspection)) {
      // The untitled menu is skipped, as its letter is already in the set.
      if (!menu.title.empty()) {
        const auto letter = mnemonic(menu.title);
        ASSERT_TRUE(letter) << menu.title;
        // `insert` reports false when the letter is already taken, which makes the set the check
        // for duplicates.
        EXPECT_TRUE(bar.insert(*letter).second) << "a second " << *letter << " in the bar";
      }
      std::set<char> items;
      for (const auto& entry : menu.entries) {
        if (const auto* item = std::get_if<MenuItem>(&entry)) {
          const auto letter = mnemonic(item->title);
          ASSERT_TRUE(letter) << item->title;
          EXPECT_TRUE(items.insert(*letter).second) << item->title << " repeats " << *letter;
        }
      }
    }
  }
}

TEST(Menu, OnlyReloadZoomPrintFindAndInspectAreTheProgramsOwn) {
  const auto own = [](MenuAction action) {
    return action == MenuAction::reload || action == MenuAction::zoomIn ||
           action == MenuAction::zoomOut || action == MenuAction::actualSize ||
           action == MenuAction::print || action == MenuAction::find ||
           action == MenuAction::inspect;
  };
  for (const auto& menu : mainMenu(/*inspection=*/true)) {
    for (const auto& entry : menu.entries) {
      if (const auto* item = std::get_if<MenuItem>(&entry)) {
        // Comparing the two answers checks both directions: a listed action must go to the
        // program, and an unlisted one must not.
        EXPECT_EQ(responderFor(item->action) == Responder::program, own(item->action))
            << item->title;
      }
    }
  }
  EXPECT_EQ(responderFor(MenuAction::redo), Responder::focusedElement);
  EXPECT_EQ(responderFor(MenuAction::close), Responder::keyWindow);
  EXPECT_EQ(responderFor(MenuAction::quit), Responder::application);
}

TEST(Menu, OnlyQuitAndCloseActBeforeThePage) {
  std::vector<std::string> first;
  for (const auto& menu : mainMenu(/*inspection=*/true)) {
    for (const auto& entry : menu.entries) {
      // Collected in menu order, so the expected list below depends on the order of menus as well
      // as on the flags.
      if (const auto* item = std::get_if<MenuItem>(&entry); item && item->actsBeforeThePage) {
        first.emplace_back(item->title);
      }
    }
  }
  EXPECT_EQ(first, (std::vector<std::string>{"_Quit Quendrix", "_Close"}));
}

// An action the table lacks is performed by nothing: no other action, Reload least of all,
// stands in for it.
TEST(Menu, AnActionWithoutAHandlerDoesNothing) {
  int reloads = 0;
  const MenuActions actions{{MenuAction::reload, [&reloads] { ++reloads; }}};
  EXPECT_FALSE(actions.handles(MenuAction::zoomIn));
  // The result tells whether a handler ran, so a caller can notice an action that nobody took.
  EXPECT_FALSE(actions.perform(MenuAction::zoomIn));
  EXPECT_EQ(reloads, 0);
  EXPECT_TRUE(actions.perform(MenuAction::reload));
  EXPECT_EQ(reloads, 1);
}

}  // namespace
}  // namespace quendrix::app
