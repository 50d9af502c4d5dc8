#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "platform/glib/glib_ptr.h"
#include "platform/notifications.h"

namespace quendrix::platform::gtk {

// Notifications through the application's GNotification, with the application's icon. A click
// activates "app.notification" (its button "app.notification-button") with the id.
class DesktopNotifier final : public Notifier {
 public:
  explicit DesktopNotifier(GApplication* application)
      : application_(glib::retainGRef(application)) {}

  void send(const Notification& notification) override;
  void withdraw(const std::string& id) override;

 private:
  glib::GRefPtr<GApplication> application_;
};

using NotificationActivated = std::function<void(const std::string& id, bool button)>;

// Adds the two actions a notification's click and button activate.
void addNotificationActions(GApplication* application, NotificationActivated activated);

}  // namespace quendrix::platform::gtk
