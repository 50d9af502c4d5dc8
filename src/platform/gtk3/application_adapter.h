#pragma once

#include <gtk/gtk.h>
#include "platform/webkitgtk/webkit.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/glib/glib_ptr.h"
#include "platform/gtk3/key_routing.h"
#include "platform/storage_places.h"
#include "platform/webkitgtk/web_context.h"

namespace quendrix::platform::gtk3 {

// The application object on GtkApplication: its lifecycle signals, its windows, its menu bar
// and the web views' shared context.
class ApplicationAdapter final : public Application,
                                 public std::enable_shared_from_this<ApplicationAdapter> {
 public:
  static std::shared_ptr<ApplicationAdapter> create();
  ~ApplicationAdapter() override;
  ApplicationAdapter(const ApplicationAdapter&) = delete;
  ApplicationAdapter& operator=(const ApplicationAdapter&) = delete;

  void setDelegate(std::weak_ptr<ApplicationDelegate> delegate);
  // Where the web views' shared context keeps website data, cache and cookies; before the
  // first web view.
  void keepWebsiteDataAt(const StoragePlaces& places) { storage_ = places; }
  // The primary instance's loop, until the application quits; returns the exit status.
  int run(const std::vector<std::string>& links);

  GtkApplication* gtkApplication() const { return application_.get(); }
  GtkWindow* activeWindow() const;
  // Quit and Close act in the dialog as in the main window.
  void routeDialogKeys(GtkWindow* dialog);

  void activateIgnoringOtherApps() override;
  bool isRunning() const override;
  void installMainMenu(std::span<const Menu> menu) override;
  void setPageRunning(bool running) override;
  std::shared_ptr<Window> createWindow(const WindowDescription& description) override;
  std::shared_ptr<WebView> createWebView(const WebViewConfiguration& configuration,
                                         std::weak_ptr<WebViewDelegate> delegate) override;
  void orderFrontStandardAboutPanel() override;
  void hide() override;
  void withdraw() override;
  void terminate() override;

 private:
  ApplicationAdapter();
  void connectSignals();
  void startup();
  void activate();
  void open(std::vector<std::string> links);
  void shutdown();
  void windowRemoved();
  void quitRequested(QuitRequest request);
  void launchOnce();

  glib::GRefPtr<GtkApplication> application_;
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

}  // namespace quendrix::platform::gtk3
