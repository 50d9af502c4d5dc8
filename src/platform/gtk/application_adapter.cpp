#include "platform/gtk/application_adapter.h"

#include <glib-unix.h>

#include <csignal>

#include "platform/glib/signal_closure.h"
#include "platform/gtk/menu_bar.h"
#include "platform/gtk/open_links.h"
#include "platform/gtk/web_context.h"
#include "platform/gtk/web_view_adapter.h"
#include "platform/gtk/window_adapter.h"

#ifndef QUENDRIX_VERSION
#define QUENDRIX_VERSION ""
#endif

namespace quendrix::platform::gtk {

namespace {

using WeakApplication = std::weak_ptr<ApplicationAdapter>;

// The editing commands of the menu, as WebKit names them.
const char* editingCommand(app::MenuAction action) {
  switch (action) {
    case app::MenuAction::undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case app::MenuAction::redo:
      return WEBKIT_EDITING_COMMAND_REDO;
    case app::MenuAction::cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case app::MenuAction::copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case app::MenuAction::paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case app::MenuAction::selectAll:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    default:
      return nullptr;
  }
}

// Whether some process already owns the application's name on the session bus.
bool instanceRunning(GDBusConnection* connection) {
  if (!connection) {
    return false;
  }
  glib::GUniquePtr<GVariant> reply(g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", applicationId), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr));
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply.get(), "(b)", &owned);
  }
  return owned;
}

}  // namespace

std::shared_ptr<ApplicationAdapter> ApplicationAdapter::create() {
  // The constructor is private, which rules out make_shared. The signals are connected only once a
  // shared_ptr owns the object, because weak_from_this() is still empty inside the constructor.
  std::shared_ptr<ApplicationAdapter> adapter(new ApplicationAdapter());
  adapter->connectSignals();
  return adapter;
}

ApplicationAdapter::ApplicationAdapter()
    : application_(glib::adoptGRef(gtk_application_new(applicationId, G_APPLICATION_HANDLES_OPEN))),
      menuBar_(glib::adoptGRef(g_menu_new())) {}

ApplicationAdapter::~ApplicationAdapter() = default;

void ApplicationAdapter::connectSignals() {
  GtkApplication* application = application_.get();
  const auto weak = [this] { return std::make_unique<WeakApplication>(weak_from_this()); };
  glib::connectSignal(
      application, "startup",
      +[](GApplication*, gpointer data) noexcept {
        if (auto self = static_cast<WeakApplication*>(data)->lock()) {
          self->startup();
        }
      },
      weak());
  glib::connectSignal(
      application, "activate",
      +[](GApplication*, gpointer data) noexcept {
        if (auto self = static_cast<WeakApplication*>(data)->lock()) {
          self->activate();
        }
      },
      weak());
  glib::connectSignal(
      application, "open",
      +[](GApplication*, GFile** files, gint count, gchar*, gpointer data) noexcept {
        if (auto self = static_cast<WeakApplication*>(data)->lock()) {
          self->open(linksFromFiles(files, count));
        }
      },
      weak());
  glib::connectSignal(
      application, "shutdown",
      +[](GApplication*, gpointer data) noexcept {
        if (auto self = static_cast<WeakApplication*>(data)->lock()) {
          self->shutdown();
        }
      },
      weak());
  glib::connectSignal(
      application, "window-removed",
      +[](GtkApplication*, GtkWindow*, gpointer data) noexcept {
        if (auto self = static_cast<WeakApplication*>(data)->lock()) {
          self->windowRemoved();
        }
      },
      weak());
}

ApplicationAdapter::Registration ApplicationAdapter::registerInstance(
    const std::vector<std::string>& links) {
  GApplication* application = G_APPLICATION(application_.get());
  // Without a display this process can only forward; it never becomes the instance.
  const bool canShowWindows = gtk_init_check(nullptr, nullptr);
  if (!canShowWindows) {
    g_application_set_flags(
        application, GApplicationFlags(G_APPLICATION_HANDLES_OPEN | G_APPLICATION_IS_LAUNCHER));
  }
  glib::GErrorSlot error;
  if (!g_application_register(application, nullptr, error.out())) {
    return Registration::failed;
  }
  GDBusConnection* connection = g_application_get_dbus_connection(application);
  if (!g_application_get_is_remote(application)) {
    if (!connection) {
      // No usable session bus: this is the only instance. The web processes' sandbox would
      // try to relay the bus that failed here, and WebKit aborts when that relay fails.
      g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    return Registration::primary;
  }
  if (!canShowWindows && !instanceRunning(connection)) {
    return Registration::failed;
  }
  if (links.empty()) {
    g_application_activate(application);
  } else {
    std::vector<glib::GRefPtr<GFile>> files = filesForLinks(links);
    std::vector<GFile*> pointers;
    for (const auto& file : files) {
      pointers.push_back(file.get());
    }
    g_application_open(application, pointers.data(), static_cast<gint>(pointers.size()), "");
  }
  // The calls are queued on the connection: send them before this process exits.
  if (connection) {
    g_dbus_connection_flush_sync(connection, nullptr, nullptr);
  }
  // Only the run leaves the bus properly. Told to stop before it does anything, it sends no
  // activation of its own.
  g_signal_connect(
      application, "handle-local-options",
      G_CALLBACK(+[](GApplication*, GVariantDict*, gpointer) noexcept -> gint { return 0; }),
      nullptr);
  g_application_run(application, 0, nullptr);
  return Registration::forwarded;
}

void ApplicationAdapter::setDelegate(std::weak_ptr<ApplicationDelegate> delegate) {
  delegate_ = std::move(delegate);
}

int ApplicationAdapter::run(const std::vector<std::string>& links) {
  GApplication* application = G_APPLICATION(application_.get());
  // Links of the first start arrive as an open, then the run's own activation presents the
  // window. No argument reaches GApplication, so none is ever taken as an option.
  if (!links.empty()) {
    std::vector<glib::GRefPtr<GFile>> files = filesForLinks(links);
    std::vector<GFile*> pointers;
    for (const auto& file : files) {
      pointers.push_back(file.get());
    }
    g_application_open(application, pointers.data(), static_cast<gint>(pointers.size()), "");
  }
  return g_application_run(application, 0, nullptr);
}

void ApplicationAdapter::quit() {
  running_ = false;
  g_application_quit(G_APPLICATION(application_.get()));
}

GtkWindow* ApplicationAdapter::activeWindow() const {
  return gtk_application_get_active_window(application_.get());
}

void ApplicationAdapter::startup() {
  // The application stays up while its delegate wants it, not merely while it has windows.
  g_application_hold(G_APPLICATION(application_.get()));
  gtk_application_set_menubar(application_.get(), G_MENU_MODEL(menuBar_.get()));
  // The session's request to end (logout, a terminal's interrupt) quits the application the
  // ordinary way, so that the delegate hears of it.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add_full(
        G_PRIORITY_DEFAULT, signal,
        +[](gpointer data) noexcept -> gboolean {
          if (auto self = static_cast<WeakApplication*>(data)->lock()) {
            self->quit();
          }
          return G_SOURCE_CONTINUE;
        },
        new WeakApplication(weak_from_this()),
        +[](gpointer data) { delete static_cast<WeakApplication*>(data); });
  }
}

void ApplicationAdapter::launchOnce() {
  if (launched_) {
    return;
  }
  launched_ = true;
  running_ = true;
  if (auto delegate = delegate_.lock()) {
    delegate->applicationDidFinishLaunching();
  }
}

void ApplicationAdapter::activate() {
  if (!launched_) {
    launchOnce();
    return;
  }
  // A later plain start of the application brings its window forward.
  if (GtkWindow* window = activeWindow()) {
    gtk_window_present(window);
  }
}

void ApplicationAdapter::open(std::vector<std::string> links) {
  // An open can arrive before any activation, and the delegate must have launched before it is
  // handed links.
  launchOnce();
  if (auto delegate = delegate_.lock()) {
    delegate->openURLs(links);
  }
}

void ApplicationAdapter::shutdown() {
  running_ = false;
  // A process that registered but never launched its delegate has nothing to end there, so the
  // delegate hears nothing.
  if (!launched_) {
    return;
  }
  if (auto delegate = delegate_.lock()) {
    delegate->applicationWillTerminate();
  }
}

void ApplicationAdapter::windowRemoved() {
  if (gtk_application_get_windows(application_.get()) != nullptr || !running_) {
    return;
  }
  auto delegate = delegate_.lock();
  if (delegate && delegate->applicationShouldTerminateAfterLastWindowClosed()) {
    quit();
  }
}

void ApplicationAdapter::activateIgnoringOtherApps() {
  if (GtkWindow* window = activeWindow()) {
    gtk_window_present(window);
  }
}

bool ApplicationAdapter::isRunning() const {
  return running_;
}

void ApplicationAdapter::installMainMenu(std::span<const app::Menu> menu) {
  renderMenuBar(application_.get(), menuBar_.get(), menu,
                [weak = weak_from_this()](app::MenuAction action) {
                  if (auto self = weak.lock()) {
                    self->perform(action);
                  }
                });
}

void ApplicationAdapter::perform(app::MenuAction action) {
  GtkWindow* window = activeWindow();
  switch (app::responderFor(action)) {
    case app::Responder::program:
      if (auto delegate = delegate_.lock()) {
        delegate->reload();
      }
      return;
    case app::Responder::focusedElement: {
      GtkWidget* content = window ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
      if (content && WEBKIT_IS_WEB_VIEW(content)) {
        webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(content), editingCommand(action));
      }
      return;
    }
    case app::Responder::keyWindow:
      if (!window) {
        return;
      }
      if (action == app::MenuAction::minimize) {
        gtk_window_iconify(window);
      } else {
        gtk_window_close(window);
      }
      return;
    case app::Responder::application:
      break;
  }
  switch (action) {
    case app::MenuAction::about:
      // The application's icon where it is installed, the generic one elsewhere (a start from
      // the build tree): a missing icon would show as broken.
      gtk_show_about_dialog(window, "program-name", applicationName, "version", QUENDRIX_VERSION,
                            "logo-icon-name",
                            gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), applicationId)
                                ? applicationId
                                : "application-x-executable",
                            nullptr);
      return;
    case app::MenuAction::hide:
      for (GList* item = gtk_application_get_windows(application_.get()); item; item = item->next) {
        gtk_window_iconify(GTK_WINDOW(item->data));
      }
      return;
    case app::MenuAction::quit:
      quit();
      return;
    default:
      return;
  }
}

std::shared_ptr<Window> ApplicationAdapter::createWindow(const WindowDescription& description) {
  return WindowAdapter::create(application_.get(), description);
}

std::shared_ptr<WebView> ApplicationAdapter::createWebView(
    const WebViewConfiguration& configuration, std::weak_ptr<WebViewDelegate> handler) {
  if (!webContext_) {
    webContext_ = createWebContext();
  }
  return WebViewAdapter::create(webContext_.get(), configuration, std::move(handler));
}

}  // namespace quendrix::platform::gtk
