#include "app/menu.h"

#include <gtest/gtest.h>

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
    out += (key.modifiers & platform::primaryModifier) ? "^" : "";
    out += key.keypad ? "k" : "";
    if (key.functionKey != 0) {
      out += "F" + std::to_string(key.functionKey);
      continue;
    }
    const bool shift = key.modifiers & platform::shiftModifier;
    out += shift ? static_cast<char>(key.character - 'a' + 'A') : key.character;
  }
  return out;
}

// One line per entry: "title|keys" for items, "-" for separators.
std::vector<std::string> lines(const Menu& menu) {
  std::vector<std::string> out;
  for (const auto& entry : menu.entries) {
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
  EXPECT_EQ(bar[0].title, "");
  EXPECT_EQ(lines(bar[0]), (std::vector<std::string>{"About Quendrix|", "-", "Hide Quendrix|^h",
                                                     "Print\u2026|^p", "Quit Quendrix|^q"}));
  EXPECT_EQ(bar[1].title, "Edit");
  EXPECT_EQ(lines(bar[1]), (std::vector<std::string>{"Undo|^z", "Redo|^Z", "-", "Cut|^x", "Copy|^c",
                                                     "Paste|^v", "Select All|^a"}));
  EXPECT_EQ(bar[2].title, "View");
  EXPECT_EQ(lines(bar[2]),
            (std::vector<std::string>{"Reload|^r", "-", "Zoom In|^+ ^= ^k+", "Zoom Out|^- ^k-",
                                      "Actual Size|^0 ^k0", "-", "Full Screen|F11"}));
  EXPECT_EQ(bar[3].title, "Window");
  EXPECT_EQ(lines(bar[3]), (std::vector<std::string>{"Minimize|^m", "Close|^w"}));
  EXPECT_FALSE(bar[0].windowsMenu || bar[1].windowsMenu || bar[2].windowsMenu);
  EXPECT_TRUE(bar[3].windowsMenu);
}

TEST(Menu, OnlyReloadZoomAndPrintAreTheProgramsOwn) {
  const auto own = [](MenuAction action) {
    return action == MenuAction::reload || action == MenuAction::zoomIn ||
           action == MenuAction::zoomOut || action == MenuAction::actualSize ||
           action == MenuAction::print;
  };
  for (const auto& menu : mainMenu()) {
    for (const auto& entry : menu.entries) {
      if (const auto* item = std::get_if<MenuItem>(&entry)) {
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
  for (const auto& menu : mainMenu()) {
    for (const auto& entry : menu.entries) {
      if (const auto* item = std::get_if<MenuItem>(&entry); item && item->actsBeforeThePage) {
        first.emplace_back(item->title);
      }
    }
  }
  EXPECT_EQ(first, (std::vector<std::string>{"Quit Quendrix", "Close"}));
}

// An action the table lacks is performed by nothing: no other action, Reload least of all,
// stands in for it.
TEST(Menu, AnActionWithoutAHandlerDoesNothing) {
  int reloads = 0;
  const MenuActions actions{{MenuAction::reload, [&reloads] { ++reloads; }}};
  EXPECT_FALSE(actions.handles(MenuAction::zoomIn));
  EXPECT_FALSE(actions.perform(MenuAction::zoomIn));
  EXPECT_EQ(reloads, 0);
  EXPECT_TRUE(actions.perform(MenuAction::reload));
  EXPECT_EQ(reloads, 1);
}

}  // namespace
}  // namespace quendrix::app
