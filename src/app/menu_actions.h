#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <utility>

#include "platform/menu.h"

namespace quendrix::app {

// The one table from a menu action to what performs it. An action without a handler does
// nothing at all: no action stands in for another.
class MenuActions {
 public:
  using Handler = std::function<void()>;

  MenuActions(std::initializer_list<std::pair<const platform::MenuAction, Handler>> table)
      : table_(table) {}

  bool handles(platform::MenuAction action) const { return table_.contains(action); }
  // Whether the action had a handler to perform it.
  bool perform(platform::MenuAction action) const;

 private:
  const std::map<platform::MenuAction, Handler> table_;
};

}  // namespace quendrix::app
