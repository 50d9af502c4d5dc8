#include "platform/gtk/session_signals.h"

#include <glib-unix.h>

#include <memory>

#include "runtime/end_signals.h"

namespace quendrix::platform::gtk {

std::vector<guint> onSessionEndRequest(std::function<void()> request) {
  using Request = std::function<void()>;
  // Every thread holds these signals: they wait on the descriptor until the loop takes them.
  const int descriptor = runtime::endSignalDescriptor();
  if (descriptor < 0) {
    return {};
  }
  return {g_unix_fd_add_full(
      G_PRIORITY_DEFAULT, descriptor, G_IO_IN,
      +[](gint, GIOCondition, gpointer data) noexcept -> gboolean {
        if (runtime::takeEndSignal()) {
          (*static_cast<Request*>(data))();
        }
        return G_SOURCE_CONTINUE;
      },
      std::make_unique<Request>(std::move(request)).release(),
      +[](gpointer data) { delete static_cast<Request*>(data); })};
}

}  // namespace quendrix::platform::gtk
