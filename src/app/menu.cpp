#include "app/menu.h"

#include <array>

namespace quendrix::app {

using platform::Menu;
using platform::MenuAction;
using platform::MenuEntry;
using platform::MenuItem;
using platform::MenuSeparator;

namespace {

constexpr MenuEntry item(std::string_view title, MenuAction action, std::string_view key) {
  return MenuItem{title, action, key, actsBeforeThePage(action), actsWhenNoPageRuns(action)};
}

constexpr std::array<MenuEntry, 4> applicationEntries{
    item("About Quendrix", MenuAction::about, ""),
    MenuSeparator{},
    item("Hide Quendrix", MenuAction::hide, "h"),
    item("Quit Quendrix", MenuAction::quit, "q"),
};

constexpr std::array<MenuEntry, 7> editEntries{
    item("Undo", MenuAction::undo, "z"),
    item("Redo", MenuAction::redo, "Z"),
    MenuSeparator{},
    item("Cut", MenuAction::cut, "x"),
    item("Copy", MenuAction::copy, "c"),
    item("Paste", MenuAction::paste, "v"),
    item("Select All", MenuAction::selectAll, "a"),
};

constexpr std::array<MenuEntry, 1> viewEntries{
    item("Reload", MenuAction::reload, "r"),
};

constexpr std::array<MenuEntry, 2> windowEntries{
    item("Minimize", MenuAction::minimize, "m"),
    item("Close", MenuAction::close, "w"),
};

constexpr std::array<Menu, 4> menuBar{
    Menu{"", applicationEntries, false},
    Menu{"Edit", editEntries, false},
    Menu{"View", viewEntries, false},
    Menu{"Window", windowEntries, true},
};

}  // namespace

std::span<const Menu> mainMenu() {
  return menuBar;
}

Responder responderFor(MenuAction action) {
  switch (action) {
    case MenuAction::about:
    case MenuAction::hide:
    case MenuAction::quit:
      return Responder::application;
    case MenuAction::undo:
    case MenuAction::redo:
    case MenuAction::cut:
    case MenuAction::copy:
    case MenuAction::paste:
    case MenuAction::selectAll:
      return Responder::focusedElement;
    case MenuAction::minimize:
    case MenuAction::close:
      return Responder::keyWindow;
    case MenuAction::reload:
      return Responder::program;
  }
  return Responder::application;
}

}  // namespace quendrix::app
