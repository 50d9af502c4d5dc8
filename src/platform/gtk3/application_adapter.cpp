#include "platform/gtk3/application_adapter.h"

#include "platform/gio/bus_name.h"
#include "platform/gio/desktop_notifier.h"
#include "platform/gio/open_links.h"
#include "platform/gio/session_signals.h"
#include "platform/glib/signal_closure.h"
#include "platform/gtk/about_dialog.h"
#include "platform/gtk/menu_bar.h"
#include "platform/gtk3/page_drops.h"
#include "platform/gtk3/page_printing.h"
#include "platform/gtk3/window_adapter.h"
#include "platform/webkitgtk/web_context.h"
#include "platform/webkitgtk/web_view_adapter.h"

namespace quendrix::platform::gtk3 {

namespace {

// Closes the window now, the way the close button does: it hears delete-event (and saves its
// frame) and is destroyed, whatever dialog it has open.
void closeAtOnce(GtkWidget* window) {
  if (GdkWindow* surface = gtk_widget_get_window(window)) {
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(surface));
    event->any.send_event = TRUE;
    gtk_widget_event(window, event);
    gdk_event_free(event);
  }
  gtk_widget_destroy(window);
}

}  // namespace

std::shared_ptr<ApplicationAdapter> ApplicationAdapter::create() {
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
  glib::connectWeak(
      application, "startup", weak_from_this(),
      +[](ApplicationAdapter& self, GApplication*) noexcept { self.startup(); });
  glib::connectWeak(
      application, "activate", weak_from_this(),
      +[](ApplicationAdapter& self, GApplication*) noexcept { self.activate(); });
  glib::connectWeak(
      application, "open", weak_from_this(),
      +[](ApplicationAdapter& self, GApplication*, GFile** files, gint count, gchar*) noexcept {
        self.open(gio::linksFromFiles(files, count));
      });
  glib::connectWeak(
      application, "shutdown", weak_from_this(),
      +[](ApplicationAdapter& self, GApplication*) noexcept { self.shutdown(); });
  glib::connectWeak(
      application, "window-removed", weak_from_this(),
      +[](ApplicationAdapter& self, GtkApplication*, GtkWindow*) noexcept {
        self.windowRemoved();
      });
  // A click on one of the application's notifications goes to the delegate.
  gio::addNotificationActions(G_APPLICATION(application),
                              [weak = weak_from_this()](const std::string& id, bool button) {
                                auto self = weak.lock();
                                auto delegate = self ? self->delegate_.lock() : nullptr;
                                if (delegate) {
                                  delegate->notificationActivated(id, button);
                                }
                              });
}

void ApplicationAdapter::setDelegate(std::weak_ptr<ApplicationDelegate> delegate) {
  delegate_ = std::move(delegate);
}

int ApplicationAdapter::run(const std::vector<std::string>& links) {
  GApplication* application = G_APPLICATION(application_.get());
  // Links of the first start arrive as an open, then the run's own activation presents the
  // window. No argument reaches GApplication, so none is ever taken as an option.
  gio::openLinks(application, links);
  return g_application_run(application, 0, nullptr);
}

GtkWindow* ApplicationAdapter::activeWindow() const {
  return gtk_application_get_active_window(application_.get());
}

void ApplicationAdapter::routeDialogKeys(GtkWindow* dialog) {
  routeKeysToTheFocusFirst(dialog, application_.get(), actionsBeforeThePage_);
}

void ApplicationAdapter::startup() {
  // The application stays up while its delegate wants it, not merely while it has windows.
  g_application_hold(G_APPLICATION(application_.get()));
  gtk_application_set_menubar(application_.get(), G_MENU_MODEL(menuBar_.get()));
  // The session's request to end (logout, a terminal's interrupt) quits the application without
  // asking anybody; the delegate closes the page first.
  gio::onSessionEndRequest([weak = weak_from_this()] {
    if (auto self = weak.lock()) {
      self->quitRequested(QuitRequest::session);
    }
  });
  running_ = true;
}

void ApplicationAdapter::launchOnce() {
  if (launched_) {
    return;
  }
  launched_ = true;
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
  activateIgnoringOtherApps();
}

void ApplicationAdapter::open(std::vector<std::string> links) {
  launchOnce();
  if (auto delegate = delegate_.lock()) {
    delegate->openURLs(links);
  }
}

void ApplicationAdapter::shutdown() {
  running_ = false;
  if (!launched_) {
    return;
  }
  if (auto delegate = delegate_.lock()) {
    delegate->applicationWillTerminate();
  }
}

void ApplicationAdapter::quitRequested(QuitRequest request) {
  auto delegate = delegate_.lock();
  if (!delegate || !launched_) {
    terminate();
    return;
  }
  delegate->applicationQuitRequested(request);
}

void ApplicationAdapter::windowRemoved() {
  if (gtk_application_get_windows(application_.get()) != nullptr || !running_) {
    return;
  }
  auto delegate = delegate_.lock();
  if (delegate && delegate->applicationShouldTerminateAfterLastWindowClosed()) {
    terminate();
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

void ApplicationAdapter::installMainMenu(std::span<const Menu> menu) {
  gtk::renderMenuBar(application_.get(), menuBar_.get(), menu,
                     [weak = weak_from_this()](MenuAction action) {
                       auto self = weak.lock();
                       auto delegate = self ? self->delegate_.lock() : nullptr;
                       if (delegate) {
                         delegate->performMenuAction(action);
                       }
                     });
  menu_.assign(menu.begin(), menu.end());
  *actionsBeforeThePage_ = gtk::actionsBeforeThePage(menu_, pageRunning_);
}

void ApplicationAdapter::setPageRunning(bool running) {
  pageRunning_ = running;
  *actionsBeforeThePage_ = gtk::actionsBeforeThePage(menu_, pageRunning_);
}

std::shared_ptr<Window> ApplicationAdapter::createWindow(const WindowDescription& description) {
  auto window = WindowAdapter::create(application_.get(), description);
  routeKeysToTheFocusFirst(window->gtkWindow(), application_.get(), actionsBeforeThePage_);
  return window;
}

std::shared_ptr<WebView> ApplicationAdapter::createWebView(
    const WebViewConfiguration& configuration, std::weak_ptr<WebViewDelegate> delegate) {
  if (!webSession_) {
    webSession_ = webkitgtk::createWebSession(storage_);
  }
  return webkitgtk::WebViewAdapter::create(webSession_, configuration, std::move(delegate),
                                           {printPage, deliverDroppedFiles});
}

void ApplicationAdapter::orderFrontStandardAboutPanel() {
  gtk::showAboutDialog(activeWindow());
}

void ApplicationAdapter::hide() {
  for (GList* item = gtk_application_get_windows(application_.get()); item; item = item->next) {
    gtk_window_iconify(GTK_WINDOW(item->data));
  }
}

void ApplicationAdapter::withdraw() {
  for (GList* item = gtk_application_get_windows(application_.get()); item; item = item->next) {
    gtk_widget_hide(GTK_WIDGET(item->data));
  }
  gio::releaseApplicationName(G_APPLICATION(application_.get()));
  if (GdkDisplay* display = gdk_display_get_default()) {
    gdk_display_flush(display);
  }
}

void ApplicationAdapter::terminate() {
  // The dialogs end before their windows do, however the quit came.
  if (auto delegate = running_ && launched_ ? delegate_.lock() : nullptr) {
    delegate->applicationWillQuit();
  }
  running_ = false;
  // The windows go at once, and the name goes before anything else is torn down: a start made
  // from now on opens a window of its own.
  std::vector<glib::GRefPtr<GtkWindow>> windows;
  for (GList* item = gtk_application_get_windows(application_.get()); item; item = item->next) {
    windows.push_back(glib::retainGRef(GTK_WINDOW(item->data)));
  }
  for (const auto& window : windows) {
    closeAtOnce(GTK_WIDGET(window.get()));
  }
  GApplication* application = G_APPLICATION(application_.get());
  gio::releaseApplicationName(application);
  g_application_quit(application);
}

}  // namespace quendrix::platform::gtk3
