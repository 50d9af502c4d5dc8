#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace quendrix::app {

// A callback for work that may come after its owner has gone: it calls `method` on `owner`,
// with the values bound here followed by the callback's own arguments, while the owner lives,
// and does nothing once it has gone. The owner is held weakly, so the callback never keeps it.
template <typename Owner, typename Method, typename... Bound>
auto whileAlive(std::weak_ptr<Owner> owner, Method method, Bound... bound) {
  return [owner = std::move(owner), method, ... bound = std::move(bound)](auto&&... arguments) {
    if (auto self = owner.lock()) {
      std::invoke(method, *self, bound..., std::forward<decltype(arguments)>(arguments)...);
    }
  };
}

}  // namespace quendrix::app
