/*
 * Lays out the menu bar at compile time and tells who answers each action. Key lists go into
 * entries, entries into menus, and mainMenu hands out one of two finished bars, with or without
 * the inspector. The tables refer to one another, so each has to stand after those it uses and
 * last as long as the program.
 */
#include "app/menu.h"

#include <algorithm>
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

// Takes both flags from the rules in the header, so no entry can disagree with them: quit and
// close get true and false, reload false and true, the rest false twice. `keys` is only a view, so
// pass a named array that lasts, not a temporary.
constexpr MenuEntry item(std::string_view title, MenuAction action,
                         std::span<const KeyShortcut> keys = {}) {
  return MenuItem{title, action, keys, actsBeforeThePage(action), actsWhenNoPageRuns(action)};
}

// The false is the keypad flag; the zoom lists set it to true for the keypad's own keys.
constexpr KeyShortcut primary(char character) {
  return {character, primaryModifier, false};
}

constexpr std::array hideKeys{primary('h')};
constexpr std::array printKeys{primary('p')};
constexpr std::array quitKeys{primary('q')};
constexpr std::array undoKeys{primary('z')};
// Shift is told by the modifier, and the character stays the lower-case letter.
constexpr std::array redoKeys{KeyShortcut{'z', primaryModifier | shiftModifier, false}};
constexpr std::array cutKeys{primary('x')};
constexpr std::array copyKeys{primary('c')};
constexpr std::array pasteKeys{primary('v')};
constexpr std::array selectAllKeys{primary('a')};
constexpr std::array findKeys{primary('f')};
// The second shortcut has neither a character nor a modifier, so only its fourth member tells
// which key it is.
constexpr std::array reloadKeys{primary('r'), KeyShortcut{'\0', 0, false, 5}};
// "+" is typed with Shift on many layouts, where "=" shares its key: both zoom in, as does the
// keypad's plus.
constexpr std::array zoomInKeys{primary('+'), primary('='),
                                KeyShortcut{'+', primaryModifier, true}};
constexpr std::array zoomOutKeys{primary('-'), KeyShortcut{'-', primaryModifier, true}};
constexpr std::array actualSizeKeys{primary('0'), KeyShortcut{'0', primaryModifier, true}};
constexpr std::array fullScreenKeys{KeyShortcut{'\0', 0, false, 11}};
constexpr std::array minimizeKeys{primary('m')};
constexpr std::array closeKeys{primary('w')};
constexpr std::array inspectKeys{KeyShortcut{'i', primaryModifier | shiftModifier, false},
                                 KeyShortcut{'\0', 0, false, 12}};

// The size is written out and has to follow the list: an entry too many does not compile, but one
// too few leaves a default entry at the end.
constexpr std::array<MenuEntry, 5> applicationEntries{
    item("_About Quendrix", MenuAction::about),
    MenuSeparator{},
    item("_Hide Quendrix", MenuAction::hide, hideKeys),
    item("_Print\u2026", MenuAction::print, printKeys),
    item("_Quit Quendrix", MenuAction::quit, quitKeys),
};

// The letter after the underscore differs between the entries of a menu: Cut marks its t because
// Copy has the C.
constexpr std::array<MenuEntry, 9> editEntries{
    item("_Undo", MenuAction::undo, undoKeys),
    item("_Redo", MenuAction::redo, redoKeys),
    MenuSeparator{},
    item("Cu_t", MenuAction::cut, cutKeys),
    item("_Copy", MenuAction::copy, copyKeys),
    item("_Paste", MenuAction::paste, pasteKeys),
    item("Select _All", MenuAction::selectAll, selectAllKeys),
    MenuSeparator{},
    item("_Find\u2026", MenuAction::find, findKeys),
};

constexpr std::array<MenuEntry, 7> viewEntries{
    item("_Reload", MenuAction::reload, reloadKeys),
    MenuSeparator{},
    item("Zoom _In", MenuAction::zoomIn, zoomInKeys),
    item("Zoom _Out", MenuAction::zoomOut, zoomOutKeys),
    item("Actual _Size", MenuAction::actualSize, actualSizeKeys),
    MenuSeparator{},
    item("_Full Screen", MenuAction::toggleFullScreen, fullScreenKeys),
};

// The entries of one list and then those of another.
template <std::size_t N, std::size_t M>
constexpr std::array<MenuEntry, N + M> joined(const std::array<MenuEntry, N>& first,
                                              const std::array<MenuEntry, M>& second) {
  // Both copies assign over default entries, so MenuEntry has to be default-constructible. For the
  // 7 view entries and 2 more, the first copy fills places 0 to 6 and the second 7 and 8.
  std::array<MenuEntry, N + M> entries{};
  std::copy(first.begin(), first.end(), entries.begin());
  std::copy(second.begin(), second.end(), entries.begin() + N);
  return entries;
}

// The same, with the inspector at the end while inspection is on.
constexpr auto inspectableViewEntries =
    joined(viewEntries, std::array<MenuEntry, 2>{
                            MenuSeparator{},
                            item("Inspect _Page", MenuAction::inspect, inspectKeys),
                        });

constexpr std::array<MenuEntry, 2> windowEntries{
    item("_Minimize", MenuAction::minimize, minimizeKeys),
    item("_Close", MenuAction::close, closeKeys),
};

constexpr std::array<Menu, 4> menuBar{
    Menu{"", applicationEntries, false},
    Menu{"_Edit", editEntries, false},
    Menu{"_View", viewEntries, false},
    Menu{"_Window", windowEntries, true},
};

// Differs from menuBar in the View entries alone, so a change to the list of menus has to be made
// in both.
constexpr std::array<Menu, 4> inspectableMenuBar{
    Menu{"", applicationEntries, false},
    Menu{"_Edit", editEntries, false},
    Menu{"_View", inspectableViewEntries, false},
    Menu{"_Window", windowEntries, true},
};

}  // namespace

// The span points into static tables, so the caller may keep it and must not free anything.
std::span<const Menu> mainMenu(bool inspection) {
  if (inspection) {
    return inspectableMenuBar;
  }
  return menuBar;
}

// The menu an entry stands in does not decide its responder: Full Screen is in View but goes to
// the window, and Print is in the first menu but goes to the program. Without a default case, a
// compiler that warns about unhandled enumerators points at a newly added action; the return at
// the end answers for a value that no case lists.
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
    case MenuAction::find:
    case MenuAction::inspect:
      return Responder::program;
  }
  return Responder::application;
}

}  // namespace quendrix::app
