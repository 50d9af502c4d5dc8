#include "app/menu.h"

#include <array>

namespace quendrix::app {

using platform::Menu;
using platform::MenuAction;
using platform::MenuEntry;
using platform::MenuItem;
using platform::MenuSeparator;

namespace {

using platform::KeyShortcut;
using platform::primaryModifier;
using platform::shiftModifier;

constexpr MenuEntry item(std::string_view title, MenuAction action,
                         std::span<const KeyShortcut> keys = {}) {
  return MenuItem{title, action, keys, actsBeforeThePage(action), actsWhenNoPageRuns(action)};
}

constexpr KeyShortcut primary(char character) {
  return {character, primaryModifier, false};
}

constexpr std::array hideKeys{primary('h')};
constexpr std::array printKeys{primary('p')};
constexpr std::array quitKeys{primary('q')};
constexpr std::array undoKeys{primary('z')};
constexpr std::array redoKeys{KeyShortcut{'z', primaryModifier | shiftModifier, false}};
constexpr std::array cutKeys{primary('x')};
constexpr std::array copyKeys{primary('c')};
constexpr std::array pasteKeys{primary('v')};
constexpr std::array selectAllKeys{primary('a')};
constexpr std::array reloadKeys{primary('r')};
// "+" is typed with Shift on many layouts, where "=" shares its key: both zoom in, as does the
// keypad's plus.
constexpr std::array zoomInKeys{primary('+'), primary('='),
                                KeyShortcut{'+', primaryModifier, true}};
constexpr std::array zoomOutKeys{primary('-'), KeyShortcut{'-', primaryModifier, true}};
constexpr std::array actualSizeKeys{primary('0'), KeyShortcut{'0', primaryModifier, true}};
constexpr std::array fullScreenKeys{KeyShortcut{'\0', 0, false, 11}};
constexpr std::array minimizeKeys{primary('m')};
constexpr std::array closeKeys{primary('w')};

constexpr std::array<MenuEntry, 5> applicationEntries{
    item("About Quendrix", MenuAction::about),
    MenuSeparator{},
    item("Hide Quendrix", MenuAction::hide, hideKeys),
    item("Print\u2026", MenuAction::print, printKeys),
    item("Quit Quendrix", MenuAction::quit, quitKeys),
};

constexpr std::array<MenuEntry, 7> editEntries{
    item("Undo", MenuAction::undo, undoKeys),
    item("Redo", MenuAction::redo, redoKeys),
    MenuSeparator{},
    item("Cut", MenuAction::cut, cutKeys),
    item("Copy", MenuAction::copy, copyKeys),
    item("Paste", MenuAction::paste, pasteKeys),
    item("Select All", MenuAction::selectAll, selectAllKeys),
};

constexpr std::array<MenuEntry, 7> viewEntries{
    item("Reload", MenuAction::reload, reloadKeys),
    MenuSeparator{},
    item("Zoom In", MenuAction::zoomIn, zoomInKeys),
    item("Zoom Out", MenuAction::zoomOut, zoomOutKeys),
    item("Actual Size", MenuAction::actualSize, actualSizeKeys),
    MenuSeparator{},
    item("Full Screen", MenuAction::toggleFullScreen, fullScreenKeys),
};

constexpr std::array<MenuEntry, 2> windowEntries{
    item("Minimize", MenuAction::minimize, minimizeKeys),
    item("Close", MenuAction::close, closeKeys),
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
    case MenuAction::toggleFullScreen:
      return Responder::keyWindow;
    case MenuAction::reload:
    case MenuAction::zoomIn:
    case MenuAction::zoomOut:
    case MenuAction::actualSize:
    case MenuAction::print:
      return Responder::program;
  }
  return Responder::application;
}

}  // namespace quendrix::app
