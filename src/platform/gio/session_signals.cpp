#include "platform/gio/session_signals.h"

#include <glib-unix.h>

#include <algorithm>
#include <memory>

#include "runtime/end_signals.h"

namespace quendrix::platform::gio {

namespace {

using Request = std::function<void()>;

// Everyone listening, in the order they came; main context only.
std::vector<Request*>& listeners() {
  static std::vector<Request*> all;
  return all;
}

bool listening(const Request* request) {
  return std::ranges::find(listeners(), request) != listeners().end();
}

}  // namespace

std::vector<guint> onSessionEndRequest(std::function<void()> request) {
  // Every thread holds these signals: they wait on the descriptor until the loop takes them.
  const int descriptor = runtime::endSignalDescriptor();
  if (descriptor < 0) {
    return {};
  }
  auto owned = std::make_unique<Request>(std::move(request));
  listeners().push_back(owned.get());
  return {g_unix_fd_add_full(
      G_PRIORITY_DEFAULT, descriptor, G_IO_IN,
      +[](gint, GIOCondition, gpointer) noexcept -> gboolean {
        // Whichever source sees the request first takes it, and every listener hears it; one
        // that an earlier one stopped is not called.
        if (runtime::takeEndSignal()) {
          const std::vector<Request*> all = listeners();
          for (Request* listener : all) {
            if (listening(listener)) {
              (*listener)();
            }
          }
        }
        return G_SOURCE_CONTINUE;
      },
      owned.release(),
      +[](gpointer data) {
        auto* request = static_cast<Request*>(data);
        std::erase(listeners(), request);
        delete request;
      })};
}

}  // namespace quendrix::platform::gio
