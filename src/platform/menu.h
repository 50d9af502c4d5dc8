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
  zoomIn,
  zoomOut,
  actualSize,
  print,
  find,
  minimize,
  close,
  toggleFullScreen,
  inspect,
};

// Modifiers of a key shortcut, summed.
enum KeyModifier : unsigned {
  primaryModifier = 1,  // Ctrl, or the platform's command key
  shiftModifier = 2,
};

// A key with its modifiers: the printable character the key types (lower case for a letter),
// on the main keyboard or on the keypad, or a function key (1 for F1), whose character is '\0'.
struct KeyShortcut {
  char character;
  unsigned modifiers = primaryModifier;
  bool keypad = false;
  // F1 to F12 when not zero, in place of the character.
  unsigned functionKey = 0;
  bool operator==(const KeyShortcut&) const = default;
};

struct MenuItem {
  std::string_view title;  // "_" before the mnemonic's letter
  MenuAction action;
  // The item's keys: the first is the one the menu shows, the others act alike. None: the
  // item has no key.
  std::span<const KeyShortcut> keys;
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
  // "_" before the mnemonic's letter; "" for the application menu, which the platform names
  // itself, its mnemonic the name's first letter.
  std::string_view title;
  std::span<const MenuEntry> entries;
  bool windowsMenu;  // the menu in which the platform lists the open windows
};

}  // namespace quendrix::platform
