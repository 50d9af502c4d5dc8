/*
 * Turns the signals of a GtkApplication into calls on a delegate that is held weakly. Startup sets
 * up the menu bar and the session's end request, then the first activation or open launches the
 * delegate, once. A quit request goes to the delegate if it has launched; terminate() does the
 * actual ending, and the shutdown signal reports it. Two flags steer this: launched_ never goes
 * back to false, while running_ holds from startup until terminate() or shutdown.
 */
#include "platform/gtk/application_lifecycle.h"

#include <utility>

#include "platform/gio/bus_name.h"
#include "platform/gio/desktop_notifier.h"
#include "platform/gio/open_links.h"
#include "platform/gio/session_signals.h"
#include "platform/glib/signal_closure.h"
#include "platform/gtk/about_dialog.h"
#include "platform/gtk/page_printing.h"
#include "platform/webkitgtk/web_view_adapter.h"

namespace quendrix::platform::gtk {

ApplicationLifecycle::ApplicationLifecycle(DeliverDrops deliverDrops)
    : application_(glib::adoptGRef(gtk_application_new(applicationId, G_APPLICATION_HANDLES_OPEN))),
      deliverDrops_(std::move(deliverDrops)),
      menuBar_(glib::adoptGRef(g_menu_new())) {}

ApplicationLifecycle::~ApplicationLifecycle() = default;

std::shared_ptr<WebView> ApplicationLifecycle::createWebView(
    const WebViewConfiguration& configuration, std::weak_ptr<WebViewDelegate> delegate) {
  return webkitgtk::WebViewAdapter::create(webSession(), configuration, std::move(delegate),
                                           {printPage, deliverDrops_});
}

// Needs an object already owned by a shared_ptr: inside the constructor weak_from_this() is still
// empty, and no handler could reach the object. It also has to come before the application is
// registered, because GApplication emits startup during registration in the primary instance.
void ApplicationLifecycle::connectSignals() {
  GtkApplication* application = application_.get();
  glib::connectWeak(
      application, "startup", weak_from_this(),
      +[](ApplicationLifecycle& self, GApplication*) noexcept { self.startup(); });
  glib::connectWeak(
      application, "activate", weak_from_this(),
      +[](ApplicationLifecycle& self, GApplication*) noexcept { self.activate(); });
  glib::connectWeak(
      application, "open", weak_from_this(),
      +[](ApplicationLifecycle& self, GApplication*, GFile** files, gint count, gchar*) noexcept {
        self.open(gio::linksFromFiles(files, count));
      });
  glib::connectWeak(
      application, "shutdown", weak_from_this(),
      +[](ApplicationLifecycle& self, GApplication*) noexcept { self.shutdown(); });
  glib::connectWeak(
      application, "window-removed", weak_from_this(),
      +[](ApplicationLifecycle& self, GtkApplication*, GtkWindow*) noexcept {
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

void ApplicationLifecycle::setDelegate(std::weak_ptr<ApplicationDelegate> delegate) {
  delegate_ = std::move(delegate);
}

int ApplicationLifecycle::run(const std::vector<std::string>& links) {
  GApplication* application = G_APPLICATION(application_.get());
  // Links of the first start arrive as an open, then the run's own activation presents the
  // window. No argument reaches GApplication, so none is ever taken as an option.
  gio::openLinks(application, links);
  return g_application_run(application, 0, nullptr);
}

GtkWindow* ApplicationLifecycle::activeWindow() const {
  return gtk_application_get_active_window(application_.get());
}

// Created on first use from storage_ as it is then; later web views share the same session, so a
// change to storage_ after that has no effect on it.
const webkitgtk::WebSession& ApplicationLifecycle::webSession() {
  if (!webSession_) {
    webSession_ = webkitgtk::createWebSession(storage_);
  }
  return webSession_;
}

void ApplicationLifecycle::startup() {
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

// Both activate() and open() come through here, since either may be first. A start with one link
// runs open(), which launches the delegate and hands over the link; the activation that follows
// finds launched_ set and only presents the window.
void ApplicationLifecycle::launchOnce() {
  if (launched_) {
    return;
  }
  // Set before the delegate is called, so an activation or open arriving during the launch cannot
  // launch it twice.
  launched_ = true;
  if (auto delegate = delegate_.lock()) {
    delegate->applicationDidFinishLaunching();
  }
}

void ApplicationLifecycle::activate() {
  if (!launched_) {
    launchOnce();
    return;
  }
  // A later plain start of the application brings its window forward.
  activateIgnoringOtherApps();
}

void ApplicationLifecycle::open(std::vector<std::string> links) {
  launchOnce();
  if (auto delegate = delegate_.lock()) {
    delegate->openURLs(links);
  }
}

void ApplicationLifecycle::shutdown() {
  running_ = false;
  // A delegate that was never told of a launch is not told of a termination either.
  if (!launched_) {
    return;
  }
  if (auto delegate = delegate_.lock()) {
    delegate->applicationWillTerminate();
  }
}

// With no delegate, or before the launch, there is nobody to ask and the application ends here.
// Otherwise this only passes the request on, and the application keeps running when the call
// returns.
void ApplicationLifecycle::quitRequested(QuitRequest request) {
  auto delegate = delegate_.lock();
  if (!delegate || !launched_) {
    terminate();
    return;
  }
  delegate->applicationQuitRequested(request);
}

void ApplicationLifecycle::windowRemoved() {
  // GTK takes the window off its list before this handler runs. Of two windows, closing the first
  // leaves one listed and returns here; closing the second leaves the list empty and goes on to
  // ask the delegate.
  if (gtk_application_get_windows(application_.get()) != nullptr || !running_) {
    return;
  }
  auto delegate = delegate_.lock();
  if (delegate && delegate->applicationShouldTerminateAfterLastWindowClosed()) {
    terminate();
  }
}

void ApplicationLifecycle::activateIgnoringOtherApps() {
  if (GtkWindow* window = activeWindow()) {
    gtk_window_present(window);
  }
}

bool ApplicationLifecycle::isRunning() const {
  return running_;
}

void ApplicationLifecycle::installMainMenu(std::span<const Menu> menu) {
  renderMenuBar(application_.get(), menuBar_.get(), menu,
                [weak = weak_from_this()](MenuAction action) {
                  auto self = weak.lock();
                  auto delegate = self ? self->delegate_.lock() : nullptr;
                  if (delegate) {
                    delegate->performMenuAction(action);
                  }
                });
  // A copy, because the span only borrows the caller's menu and setPageRunning() works from it
  // again later.
  menu_.assign(menu.begin(), menu.end());
  *actionsBeforeThePage_ = gtk::actionsBeforeThePage(menu_, pageRunning_);
}

void ApplicationLifecycle::setPageRunning(bool running) {
  pageRunning_ = running;
  *actionsBeforeThePage_ = gtk::actionsBeforeThePage(menu_, pageRunning_);
}

void ApplicationLifecycle::orderFrontStandardAboutPanel() {
  showAboutDialog(activeWindow());
}

void ApplicationLifecycle::hide() {
  // The list belongs to GTK and must not be freed here.
  for (GList* item = gtk_application_get_windows(application_.get()); item; item = item->next) {
#if GTK_MAJOR_VERSION >= 4
    gtk_window_minimize(GTK_WINDOW(item->data));
#else
    gtk_window_iconify(GTK_WINDOW(item->data));
#endif
  }
}

void ApplicationLifecycle::withdraw() {
  // Hidden windows stay on the application's list, so this does not set off windowRemoved() and
  // the run goes on.
  for (GList* item = gtk_application_get_windows(application_.get()); item; item = item->next) {
    gtk_widget_set_visible(GTK_WIDGET(item->data), FALSE);
  }
  gio::releaseApplicationName(G_APPLICATION(application_.get()));
  if (GdkDisplay* display = gdk_display_get_default()) {
    gdk_display_flush(display);
  }
}

void ApplicationLifecycle::terminate() {
  // The dialogs end before their windows do, however the quit came.
  if (auto delegate = running_ && launched_ ? delegate_.lock() : nullptr) {
    // Skipped once running_ is false, so a later terminate() does not repeat it.
    delegate->applicationWillQuit();
  }
  // Cleared before the windows close; otherwise the removal of the last one would make
  // windowRemoved() ask the delegate and enter terminate() again.
  running_ = false;
  // The windows go at once, and the name goes before anything else is torn down: a start made
  // from now on opens a window of its own.
  std::vector<glib::GRefPtr<GtkWindow>> windows;
  // Closing a window can change GTK's list during the walk, so the windows are collected first,
  // each with a reference that keeps it valid until its turn.
  for (GList* item = gtk_application_get_windows(application_.get()); item; item = item->next) {
    windows.push_back(glib::retainGRef(GTK_WINDOW(item->data)));
  }
  for (const auto& window : windows) {
    closeAtOnce(window.get());
  }
  GApplication* application = G_APPLICATION(application_.get());
  gio::releaseApplicationName(application);
  g_application_quit(application);
}

}  // namespace quendrix::platform::gtk
