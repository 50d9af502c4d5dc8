#pragma once

#include <span>

#include "platform/menu.h"

namespace quendrix::app {

// Who answers an action. Reload, the zoom, printing and finding are the program's own; the rest are
// the platform's.
enum class Responder {
  application,     // about, hide, quit
  focusedElement,  // the editing commands, on the focused element of the web view
  keyWindow,       // minimize, close
  program,         // reload, zoom, print, find and inspect: the delegate does it with the web view
};

// The menu bar, left to right; each menu's entries top to bottom. The inspector has an item
// only while inspection is on: otherwise nothing reaches it.
std::span<const platform::Menu> mainMenu(bool inspection = false);

Responder responderFor(platform::MenuAction action);

// Whether the action's key equivalent acts before the page sees the key. Only quitting and
// closing the window do: a page can never keep the user in. Every other key reaches the page
// first, and the menu acts on it only when the page leaves it alone.
constexpr bool actsBeforeThePage(platform::MenuAction action) {
  return action == platform::MenuAction::quit || action == platform::MenuAction::close;
}

// While no page runs (its process crashed or hangs), Reload acts before the page too: the
// page would never hand the key back, and Reload is what brings a page back.
constexpr bool actsWhenNoPageRuns(platform::MenuAction action) {
  return action == platform::MenuAction::reload;
}

}  // namespace quendrix::app
