/*
 * Carries out a menu action after responderFor has named who answers it: the program, the focused
 * element, the key window or the application. Editing actions go to the web view as commands, and
 * those for a missing web view or window are dropped.
 */
#include "app/app_delegate.h"
#include "app/menu.h"

namespace quendrix::app {

namespace {

platform::EditingCommand editingCommand(platform::MenuAction action) {
  switch (action) {
    case platform::MenuAction::undo:
      return platform::EditingCommand::undo;
    case platform::MenuAction::redo:
      return platform::EditingCommand::redo;
    case platform::MenuAction::cut:
      return platform::EditingCommand::cut;
    case platform::MenuAction::copy:
      return platform::EditingCommand::copy;
    case platform::MenuAction::paste:
      return platform::EditingCommand::paste;
    default:
      // Select all doubles as the fallback, so an action without a case of its own above ends up
      // here as well.
      return platform::EditingCommand::selectAll;
  }
}

}  // namespace

void AppDelegate::performMenuAction(platform::MenuAction action) {
  using platform::MenuAction;
  switch (responderFor(action)) {
    case Responder::program:
      performProgramAction(action);
      return;
    case Responder::focusedElement:
      if (webView) {
        webView->executeEditingCommand(editingCommand(action));
      }
      return;
    case Responder::keyWindow:
      if (!window) {
        return;
      }
      if (action == MenuAction::minimize) {
        window->miniaturize();
        return;
      }
      // Closing the one window quits, as the window's own close button does; the window
      // closes whatever it shows first.
      dismissDialogs();
      window->performClose();
      return;
    case Responder::application:
      // The other cases return, so the chain below sees only the application's actions.
      break;
  }
  if (action == MenuAction::about) {
    services.application->orderFrontStandardAboutPanel();
  } else if (action == MenuAction::hide) {
    services.application->hide();
  } else if (action == MenuAction::quit) {
    // The user is asked about running downloads and then the page is asked, so the application may
    // stay open.
    requestQuit(/*askPage=*/true);
  }
}

}  // namespace quendrix::app
