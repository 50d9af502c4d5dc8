#include "app/menu_actions.h"

namespace quendrix::app {

bool MenuActions::perform(platform::MenuAction action) const {
  const auto found = table_.find(action);
  if (found == table_.end() || !found->second) {
    return false;
  }
  found->second();
  return true;
}

}  // namespace quendrix::app
