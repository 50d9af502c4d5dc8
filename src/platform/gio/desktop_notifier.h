#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/glib/glib_ptr.h"
#include "platform/notifications.h"

namespace quendrix::platform::gio {

// Notifications on the desktop's notification server (org.freedesktop.Notifications on the
// application's session bus), under the application's name and icon. The server's
// capabilities are asked once the application is on the bus. A later notification with the same
// id replaces the earlier one; one withdrawn before the server has answered its sending is
// closed as soon as it answers. A click activates "app.notification" (its button
// "app.notification-button") with the id; only the server's own signals are heard.
class DesktopNotifier final : public Notifier {
 public:
  explicit DesktopNotifier(GApplication* application);
  ~DesktopNotifier() override;
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  void send(const Notification& notification) override;
  void withdraw(const std::string& id) override;
  std::optional<bool> bodyMarkup() const override;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

using NotificationActivated = std::function<void(const std::string& id, bool button)>;

// Adds the two actions a notification's click and button activate.
void addNotificationActions(GApplication* application, NotificationActivated activated);

}  // namespace quendrix::platform::gio
