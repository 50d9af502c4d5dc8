#pragma once

#include <span>
#include <string_view>
#include <variant>

namespace quendrix::platform {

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

struct MenuItem {
  std::string_view title;
  MenuAction action;
  // One character with the primary modifier, "" for none. An upper-case letter adds Shift.
  std::string_view keyEquivalent;
  // The key equivalent acts before the page sees the key. Every other key goes to the page
  // first, and the item acts only when the page has left the key alone.
  bool actsBeforeThePage = false;
  // The key equivalent also acts before the page while no page runs (it crashed or hangs),
  // since such a page never hands a key back.
  bool actsWhenNoPageRuns = false;
};

struct MenuSeparator {};

using MenuEntry = std::variant<MenuItem, MenuSeparator>;

struct Menu {
  std::string_view title;  // "" for the application menu, which the platform names itself
  std::span<const MenuEntry> entries;
  bool windowsMenu;  // the menu in which the platform lists the open windows
};

}  // namespace quendrix::platform
