/*
 * Shows desktop notifications through GApplication and brings clicks on them back as a callback.
 * The link between the two is a pair of application actions: send() puts the notification's id in
 * as their target, and the action's handler passes that id on with a flag telling the button from
 * the body.
 */
#include "platform/gtk/desktop_notifier.h"

#include <memory>

#include "platform/glib/signal_closure.h"
#include "platform/gtk/application_adapter.h"

namespace quendrix::platform::gtk {

namespace {

struct ActionClosure {
  NotificationActivated activated;
  bool button;
};

void addAction(GApplication* application, const char* name, NotificationActivated activated,
               bool button) {
  auto action = glib::adoptGRef(g_simple_action_new(name, G_VARIANT_TYPE_STRING));
  glib::connectSignal(
      action.get(), "activate",
      +[](GSimpleAction*, GVariant* parameter, gpointer data) noexcept {
        const auto& closure = *static_cast<ActionClosure*>(data);
        // The parameter comes from outside the handler, so its type is checked before it is read
        // as a string.
        if (parameter && g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING)) {
          closure.activated(g_variant_get_string(parameter, nullptr), closure.button);
        }
      },
      std::make_unique<ActionClosure>(ActionClosure{std::move(activated), button}));
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));
}

}  // namespace

void DesktopNotifier::send(const Notification& notification) {
  auto shown = glib::adoptGRef(g_notification_new(notification.title.c_str()));
  g_notification_set_body(shown.get(), notification.body.c_str());
  auto icon = glib::adoptGRef(g_themed_icon_new(applicationId));
  g_notification_set_icon(shown.get(), icon.get());
  // The "app." prefix selects the application's action map, where the action is registered as
  // plain "notification".
  g_notification_set_default_action_and_target(shown.get(), "app.notification", "s",
                                               notification.id.c_str());
  if (notification.button) {
    g_notification_add_button_with_target(shown.get(), notification.button->c_str(),
                                          "app.notification-button", "s", notification.id.c_str());
  }
  // The id also names the notification to the desktop: sending the same id again replaces the one
  // shown, and withdraw() takes it back by that id.
  g_application_send_notification(application_.get(), notification.id.c_str(), shown.get());
}

void DesktopNotifier::withdraw(const std::string& id) {
  g_application_withdraw_notification(application_.get(), id.c_str());
}

void addNotificationActions(GApplication* application, NotificationActivated activated) {
  // The callback is copied here and moved only in the second call, since both actions need one.
  addAction(application, "notification", activated, false);
  addAction(application, "notification-button", std::move(activated), true);
}

}  // namespace quendrix::platform::gtk
