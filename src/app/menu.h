#pragma once

#include <span>

#include "platform/menu.h"

namespace quendrix::app {

// Who answers an action. Only reload is the program's own; the rest are the platform's.
enum class Responder {
  application,     // about, hide, quit
  focusedElement,  // the editing commands, on the focused element of the web view
  keyWindow,       // minimize, close
  program,         // reload: the delegate reloads the web view's current page
};

// The menu bar, left to right; each menu's entries top to bottom.
std::span<const platform::Menu> mainMenu();

Responder responderFor(platform::MenuAction action);

}  // namespace quendrix::app
