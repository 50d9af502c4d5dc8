#include "app/menu.h"

#include <array>

namespace quendrix::app {

using platform::Menu;
using platform::MenuAction;
using platform::MenuEntry;
using platform::MenuItem;
using platform::MenuSeparator;

namespace {

constexpr std::array<MenuEntry, 4> applicationEntries{
    MenuItem{"About Quendrix", MenuAction::about, ""},
    MenuSeparator{},
    MenuItem{"Hide Quendrix", MenuAction::hide, "h"},
    MenuItem{"Quit Quendrix", MenuAction::quit, "q"},
};

constexpr std::array<MenuEntry, 7> editEntries{
    MenuItem{"Undo", MenuAction::undo, "z"},
    MenuItem{"Redo", MenuAction::redo, "Z"},
    MenuSeparator{},
    MenuItem{"Cut", MenuAction::cut, "x"},
    MenuItem{"Copy", MenuAction::copy, "c"},
    MenuItem{"Paste", MenuAction::paste, "v"},
    MenuItem{"Select All", MenuAction::selectAll, "a"},
};

constexpr std::array<MenuEntry, 1> viewEntries{
    MenuItem{"Reload", MenuAction::reload, "r"},
};

constexpr std::array<MenuEntry, 2> windowEntries{
    MenuItem{"Minimize", MenuAction::minimize, "m"},
    MenuItem{"Close", MenuAction::close, "w"},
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
