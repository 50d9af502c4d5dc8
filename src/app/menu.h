#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace quendrix::app {

enum class MenuAction {
  about,
  hide,
  quit,
  undo,
  redo,
  cut,
  copy,
  paste,
  selectAll,
  reload,
  minimize,
  close,
};

// Who answers an action. Only reload is the program's own; the rest are the platform's.
enum class Responder {
  application,     // about, hide, quit
  focusedElement,  // the editing commands, on the focused element of the web view
  keyWindow,       // minimize, close
  program,         // reload: the delegate reloads the web view's current page
};

struct MenuItem {
  std::string_view title;
  MenuAction action;
  // One character with the primary modifier, "" for none. An upper-case letter adds Shift.
  std::string_view keyEquivalent;
};

struct MenuSeparator {};

using MenuEntry = std::variant<MenuItem, MenuSeparator>;

struct Menu {
  std::string_view title;  // "" for the application menu, which the platform names itself
  std::span<const MenuEntry> entries;
  bool windowsMenu;  // the menu in which the platform lists the open windows
};

// The menu bar, left to right; each menu's entries top to bottom.
std::span<const Menu> mainMenu();

Responder responderFor(MenuAction action);

// A stable lower-case name for an action, usable as an action identifier ("select-all").
std::string_view actionName(MenuAction action);

// An accelerator in the form "<Primary>r" or "<Primary><Shift>z"; nothing for "".
std::optional<std::string> acceleratorFor(std::string_view keyEquivalent);

}  // namespace quendrix::app
