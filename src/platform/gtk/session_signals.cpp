/*
 * Turns three Unix signals into main loop sources, each with its own copy of the request, which
 * therefore runs as ordinary code and not inside a signal handler.
 */
#include "platform/gtk/session_signals.h"

#include <glib-unix.h>

#include <csignal>
#include <memory>

namespace quendrix::platform::gtk {

std::vector<guint> onSessionEndRequest(std::function<void()> request) {
  using Request = std::function<void()>;
  std::vector<guint> sources;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    sources.push_back(g_unix_signal_add_full(
        G_PRIORITY_DEFAULT, signal,
        +[](gpointer data) noexcept -> gboolean {
          (*static_cast<Request*>(data))();
          // Keeps the source installed, so a repeated signal runs the request again.
          return G_SOURCE_CONTINUE;
        },
        std::make_unique<Request>(request).release(),
        +[](gpointer data) { delete static_cast<Request*>(data); }));
  }
  return sources;
}

}  // namespace quendrix::platform::gtk
