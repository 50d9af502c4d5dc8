// The menu's actions, each with what performs it: the page's focused element, the window, the
// application, the quit or the page's own verbs.

#include "app/app_delegate.h"
#include "app/print_file_name.h"

namespace quendrix::app {

// Pairs each action with a closure that looks up its target when it runs, not when the table is
// built, so an item whose web view or window is gone by then does nothing. The closures hold a
// plain this, so they must not be run after the delegate is destroyed.
MenuActions AppDelegate::menuTable() {
  using platform::EditingCommand;
  using platform::MenuAction;
  // The returned closure copies the command and this, so it keeps no reference to this helper or
  // its parameter once the table is returned.
  const auto editing = [this](EditingCommand command) {
    return [this, command] {
      if (surface->webView) {
        surface->webView->executeEditingCommand(command);
      }
    };
  };
  return {
      {MenuAction::about, [this] { services->application->orderFrontStandardAboutPanel(); }},
      {MenuAction::hide, [this] { services->application->hide(); }},
      {MenuAction::quit, [this] { quitFlow->requestQuit(/*askPage=*/true); }},
      {MenuAction::undo, editing(EditingCommand::undo)},
      {MenuAction::redo, editing(EditingCommand::redo)},
      {MenuAction::cut, editing(EditingCommand::cut)},
      {MenuAction::copy, editing(EditingCommand::copy)},
      {MenuAction::paste, editing(EditingCommand::paste)},
      {MenuAction::selectAll, editing(EditingCommand::selectAll)},
      {MenuAction::reload, [this] { reload(); }},
      {MenuAction::zoomIn, [this] { zoom.zoomIn(); }},
      {MenuAction::zoomOut, [this] { zoom.zoomOut(); }},
      {MenuAction::actualSize, [this] { zoom.actualSize(); }},
      {MenuAction::print,
       [this] {
         // The title is read at the moment of printing, so the file name follows the page as it is
         // then.
         if (surface->webView) {
           surface->webView->print(printFileName(surface->webView->title()));
         }
       }},
      {MenuAction::find, [this] { find->open(); }},
      {MenuAction::inspect,
       [this] {
         if (surface->webView) {
           surface->webView->showInspector();
         }
       }},
      {MenuAction::minimize,
       [this] {
         if (surface->window) {
           surface->window->miniaturize();
         }
       }},
      // Closing the one window quits, as the window's own close button does.
      {MenuAction::close, [this] { quitFlow->closeWindow(); }},
      {MenuAction::toggleFullScreen, [this] { fullScreen.toggle(); }},
  };
}

// Makes no check of its own; the guards for a missing window or web view are in the closures of
// menuTable.
void AppDelegate::performMenuAction(platform::MenuAction action) {
  menuActions.perform(action);
}

}  // namespace quendrix::app
