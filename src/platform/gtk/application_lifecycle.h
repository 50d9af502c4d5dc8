#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/glib/glib_ptr.h"
#include "platform/gtk/menu_bar.h"
#include "platform/storage_places.h"
#include "platform/webkitgtk/web_context.h"
#include "platform/webkitgtk/webkit.h"

namespace quendrix::platform::gtk {

// The application object on GtkApplication as both skins have it: its lifecycle signals, the
// delegate they reach, its windows, its menu bar, the web views and their shared session. A
// skin adds its windows, how files dropped on a page reach it and the way a window closes at
// once.
class ApplicationLifecycle : public Application,
                             public std::enable_shared_from_this<ApplicationLifecycle> {
 public:
  ~ApplicationLifecycle() override;
  ApplicationLifecycle(const ApplicationLifecycle&) = delete;
  ApplicationLifecycle& operator=(const ApplicationLifecycle&) = delete;

  void setDelegate(std::weak_ptr<ApplicationDelegate> delegate);
  // Where the web views' shared session keeps website data, cache and cookies; before the
  // first web view.
  void keepWebsiteDataAt(const StoragePlaces& places) { storage_ = places; }
  // The primary instance's loop, until the application quits; returns the exit status.
  int run(const std::vector<std::string>& links);

  GtkApplication* gtkApplication() const { return application_.get(); }
  GtkWindow* activeWindow() const;

  void activateIgnoringOtherApps() override;
  bool isRunning() const override;
  void installMainMenu(std::span<const Menu> menu) override;
  void setPageRunning(bool running) override;
  void orderFrontStandardAboutPanel() override;
  void hide() override;
  void withdraw() override;
  void terminate() override;
  std::shared_ptr<WebView> createWebView(const WebViewConfiguration& configuration,
                                         std::weak_ptr<WebViewDelegate> delegate) override;

 protected:
  using DeliverDrops = std::function<void(WebKitWebView* view, WebKitUserContentManager* content)>;
  explicit ApplicationLifecycle(DeliverDrops deliverDrops);
  // Once the object is owned by a shared pointer.
  void connectSignals();
  // Closes the window now, the way its close button does (it is told it closes and saves its
  // frame), whatever dialog it has open.
  virtual void closeAtOnce(GtkWindow* window) = 0;
  // The names under "app." that act before the page; filled in place as the menu changes.
  const ActionsBeforeThePage& actionsBeforeThePage() const { return actionsBeforeThePage_; }
  // The web views' shared session, made with the first of them.
  const webkitgtk::WebSession& webSession();

 private:
  void startup();
  void activate();
  void open(std::vector<std::string> links);
  void shutdown();
  void windowRemoved();
  void quitRequested(QuitRequest request);
  void launchOnce();

  glib::GRefPtr<GtkApplication> application_;
  DeliverDrops deliverDrops_;
  glib::GRefPtr<GMenu> menuBar_;
  StoragePlaces storage_;
  webkitgtk::WebSession webSession_;
  // Shared with every window's key routing, which reads it on each key press.
  ActionsBeforeThePage actionsBeforeThePage_ = std::make_shared<std::vector<std::string>>();
  std::vector<Menu> menu_;  // the installed table, which lives as long as the program
  bool pageRunning_ = true;
  std::weak_ptr<ApplicationDelegate> delegate_;
  bool launched_ = false;
  bool running_ = false;
};

}  // namespace quendrix::platform::gtk
