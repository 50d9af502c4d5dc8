/*
 * Turns notifications into calls to the notification server and the server's signals back into
 * application actions. One map, from our id to the server's number, links the two directions. Each
 * id has at most one Notify call on its way; what is asked for meanwhile is parked in the map
 * entry and settled when the answer comes. Callbacks hold the shared state only weakly, so an
 * answer that arrives after the notifier is gone does nothing. The bus connection is taken at
 * startup or, failing that, by the first send that finds one.
 */
#include "platform/gio/desktop_notifier.h"

#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/application.h"
#include "platform/glib/bus_signal.h"
#include "platform/glib/signal_closure.h"

namespace quendrix::platform::gio {

namespace {

constexpr const char* serverName = "org.freedesktop.Notifications";
constexpr const char* serverPath = "/org/freedesktop/Notifications";
constexpr const char* serverInterface = "org.freedesktop.Notifications";
// Sent with the button and compared again in heard, so both places must use the same text.
constexpr const char* buttonAction = "button";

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
        // The notification's id travels as the string parameter; an activation without one is
        // ignored.
        if (parameter && g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING)) {
          closure.activated(g_variant_get_string(parameter, nullptr), closure.button);
        }
      },
      std::make_unique<ActionClosure>(ActionClosure{std::move(activated), button}));
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));
}

}  // namespace

struct DesktopNotifier::State : std::enable_shared_from_this<State> {
  // One notification of ours as the server knows it.
  struct Shown {
    guint32 serverId = 0;              // 0 until the server has answered
    bool sending = false;              // a Notify call is on its way
    std::optional<Notification> next;  // sent while one was on its way: it follows
    bool withdrawn = false;            // withdrawn while one was on its way
  };

  GApplication* application = nullptr;  // outlives the notifier: the desktop holds both
  glib::GRefPtr<GDBusConnection> connection;
  guint subscription = 0;
  // Stays empty until the server has answered, and for good if that call fails, so unknown can be
  // told from no.
  std::optional<bool> bodyMarkup;
  // An entry can outlive a failed Notify with serverId 0; the next send for that id then asks for
  // a new notification.
  std::map<std::string, Shown> shown;

  ~State() {
    if (subscription) {
      g_dbus_connection_signal_unsubscribe(connection.get(), subscription);
    }
  }

  // Once the application is on its bus: the server's signals and capabilities.
  bool connect() {
    // Both startup and each send come here; only the first success subscribes and asks.
    if (connection) {
      return true;
    }
    GDBusConnection* bus = g_application_get_dbus_connection(application);
    if (!bus) {
      return false;
    }
    connection = glib::retainGRef(bus);
    // Subscribed by the server's name: the bus passes only what its owner sends.
    subscription = glib::subscribeWeak(
        bus, {serverName, serverInterface, nullptr, serverPath, nullptr}, weak_from_this(),
        +[](State& self, const gchar* signal, GVariant* parameters) noexcept {
          self.heard(signal, parameters);
        });
    g_dbus_connection_call(
        bus, serverName, serverPath, serverInterface, "GetCapabilities", nullptr,
        G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) noexcept {
          const auto weak = glib::takeFromCallback<std::weak_ptr<State>>(data);
          const glib::GUniquePtr<GVariant> reply(
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
          auto self = weak->lock();
          if (!self || !reply) {
            return;
          }
          // A list of "body" and "actions" leaves this false, "body" and "body-images" make it
          // true.
          bool markup = false;
          GVariantIter* names = nullptr;
          const gchar* name = nullptr;
          // The iterator is allocated here and has to be freed, while the names it yields point
          // into the reply and must not be.
          g_variant_get(reply.get(), "(as)", &names);
          // Links and images in a body are markup too.
          while (g_variant_iter_next(names, "&s", &name)) {
            const std::string_view capability(name);
            markup = markup || capability == "body-markup" || capability == "body-hyperlinks" ||
                     capability == "body-images";
          }
          g_variant_iter_free(names);
          self->bodyMarkup = markup;
        },
        glib::releaseToCallback(std::make_unique<std::weak_ptr<State>>(weak_from_this())));
    return true;
  }

  // Sends without looking at what is under way: send has checked `sending` and answered has just
  // cleared it. The entry's number goes along as the one to replace, so 0 asks for a new
  // notification and 7 replaces number 7.
  void notify(const std::string& id, const Notification& notification) {
    Shown& entry = shown[id];
    entry.sending = true;
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    // The list alternates keys and labels: two strings without a button, four with one. "default"
    // is the key the server reports for a click on the notification itself.
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "");
    if (notification.button) {
      g_variant_builder_add(&actions, "s", buttonAction);
      g_variant_builder_add(&actions, "s", notification.button->c_str());
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(applicationId));
    const gchar* name = g_get_application_name();
    struct Sent {
      std::weak_ptr<State> state;
      std::string id;
    };
    // g_variant_new consumes both builders, so they are not cleared here. The final -1 leaves the
    // time on screen to the server.
    g_dbus_connection_call(
        connection.get(), serverName, serverPath, serverInterface, "Notify",
        g_variant_new("(susssasa{sv}i)", name ? name : "", entry.serverId, applicationId,
                      notification.title.c_str(), notification.body.c_str(), &actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) noexcept {
          const auto sent = glib::takeFromCallback<Sent>(data);
          const glib::GUniquePtr<GVariant> reply(
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
          // A failed call is passed on as 0. answered has to run even then, or the entry would
          // stay marked as sending and park later notifications without end.
          guint32 serverId = 0;
          if (reply) {
            g_variant_get(reply.get(), "(u)", &serverId);
          }
          if (auto self = sent->state.lock()) {
            self->answered(sent->id, serverId);
          }
        },
        glib::releaseToCallback(std::make_unique<Sent>(Sent{weak_from_this(), id})));
  }

  // Settles what was asked for during the call; the last request wins, as send and withdraw each
  // cancel what the other has parked. If A is on its way when B and then C are sent, C overwrites
  // B, and an answer of 12 makes C go out as the replacement of 12.
  void answered(const std::string& id, guint32 serverId) {
    const auto found = shown.find(id);
    if (found == shown.end()) {
      return;
    }
    Shown& entry = found->second;
    entry.sending = false;
    entry.serverId = serverId;
    if (entry.withdrawn) {
      close(serverId);
      shown.erase(found);
    } else if (entry.next) {
      // Taken out of the entry before it is sent; left there, the next answer would send it again.
      notify(id, *std::exchange(entry.next, std::nullopt));
    }
  }

  void close(guint32 serverId) const {
    // With 0 the server never confirmed a notification, so there is nothing to close.
    if (serverId) {
      g_dbus_connection_call(connection.get(), serverName, serverPath, serverInterface,
                             "CloseNotification", g_variant_new("(u)", serverId), nullptr,
                             G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }
  }

  // A signal of the server, about one of its notifications.
  void heard(std::string_view signal, GVariant* parameters) {
    // Stays 0 for a signal of another name or shape, which is then dropped.
    guint32 serverId = 0;
    const gchar* action = nullptr;
    if (signal == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      g_variant_get(parameters, "(u&s)", &serverId, &action);
    } else if (signal == "NotificationClosed" &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
      g_variant_get(parameters, "(uu)", &serverId, nullptr);
    }
    if (!serverId) {
      return;
    }
    // The map is keyed by our id, so the server's number has to be searched for; an unknown number
    // has no effect.
    for (auto entry = shown.begin(); entry != shown.end(); ++entry) {
      if (entry->second.serverId != serverId) {
        continue;
      }
      const std::string id = entry->first;
      if (!action) {
        // Gone from the screen: a later one with its id is a new one.
        if (!entry->second.sending) {
          shown.erase(entry);
        }
        return;
      }
      const char* activated =
          std::string_view(action) == buttonAction ? "notification-button" : "notification";
      g_action_group_activate_action(G_ACTION_GROUP(application), activated,
                                     g_variant_new_string(id.c_str()));
      // The loop must not go on: a handler of the action may withdraw the notification and so
      // erase this entry.
      return;
    }
  }
};

DesktopNotifier::DesktopNotifier(GApplication* application) : state_(std::make_shared<State>()) {
  state_->application = application;
  // The capabilities are asked as soon as the application is on the bus, before any page can
  // notify.
  glib::connectWeak(
      application, "startup", std::weak_ptr(state_),
      +[](State& state, GApplication*) noexcept { state.connect(); });
}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::send(const Notification& notification) {
  // Without a bus the notification is dropped, not kept for later.
  if (!state_->connect()) {
    return;
  }
  State::Shown& entry = state_->shown[notification.id];
  if (entry.sending) {
    // Overwrites one already waiting and takes back a withdrawal made during the same call.
    entry.next = notification;
    entry.withdrawn = false;
    return;
  }
  state_->notify(notification.id, notification);
}

void DesktopNotifier::withdraw(const std::string& id) {
  const auto found = state_->shown.find(id);
  if (found == state_->shown.end()) {
    return;
  }
  // Erasing the entry now would make answered ignore the reply, and the notification would stay on
  // screen with nobody knowing its number. The closing is left to answered.
  if (found->second.sending) {
    found->second.next.reset();
    found->second.withdrawn = true;
    return;
  }
  state_->close(found->second.serverId);
  state_->shown.erase(found);
}

std::optional<bool> DesktopNotifier::bodyMarkup() const {
  return state_->bodyMarkup;
}

void addNotificationActions(GApplication* application, NotificationActivated activated) {
  // The callback is copied for the first action and moved into the second, so the order of these
  // calls matters.
  addAction(application, "notification", activated, false);
  addAction(application, "notification-button", std::move(activated), true);
}

}  // namespace quendrix::platform::gio
