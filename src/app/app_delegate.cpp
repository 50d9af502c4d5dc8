#include "app/app_delegate.h"

#include "app/menu.h"
#include "app/status_page.h"
#include "app/theme.h"
#include "webhost/page_messages.h"

namespace quendrix::app {

namespace {

constexpr std::string_view launchTheme = "dark";
constexpr std::string_view frameAutosaveName = "QuendrixMain";

// The one window: 1100 by 720 points of content before it is centred, titled, closable,
// miniaturizable and resizable, with a hidden title over a transparent title bar.
platform::WindowDescription mainWindowDescription() {
  platform::WindowDescription description;
  description.contentWidth = 1100;
  description.contentHeight = 720;
  description.styleMask =
      platform::titled | platform::closable | platform::miniaturizable | platform::resizable;
  description.title = "Quendrix";
  description.minimumFrameWidth = 760;
  description.minimumFrameHeight = 480;
  description.titlebarAppearsTransparent = true;
  description.titleHidden = true;
  return description;
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::create(AppServices services) {
  return std::shared_ptr<AppDelegate>(new AppDelegate(std::move(services)));
}

AppDelegate::AppDelegate(AppServices services)
    : services(std::move(services)),
      keychain(keychain::KeychainBridge::create(this->services.keychainStore)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
  buildMenu();

  platform::WebViewConfiguration configuration;
  configuration.scriptMessageHandlerNames = {std::string(webhost::messageHandlerName)};
  // The delegate is the web view's navigation and UI delegate and its message handler.
  webView = services.application->createWebView(configuration, weak_from_this());
  webView->setDrawsBackground(false);

  window = services.application->createWindow(mainWindowDescription());
  // Dark before anything is shown, whatever the system prefers; the page may change it later.
  applyTheme(launchTheme);
  window->setContentView(*webView);
  window->center();
  // A frame saved by an earlier run replaces the centred one here.
  window->setFrameAutosaveName(std::string(frameAutosaveName));
  window->makeKeyAndOrderFront();

  showMessage(startingMessage);
  startEngine();
}

void AppDelegate::applicationWillTerminate() {
  // Not awaited: the engine's end is not reported while the application terminates.
  if (engine) {
    engine->terminate();
  }
  stopDownloads();
}

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() {
  return true;
}

void AppDelegate::reload() {
  if (webView) {
    webView->reload();
  }
}

void AppDelegate::buildMenu() {
  services.application->installMainMenu(mainMenu());
}

void AppDelegate::applyTheme(std::string_view value) {
  const platform::Appearance appearance = resolveTheme(value, services.systemAppearance.get());
  if (!window) {
    return;
  }
  // Appearance first, then the colour behind the page; both on every call.
  window->setAppearance(appearance);
  window->setBackgroundColor(backgroundColor(appearance));
}

void AppDelegate::showMessage(std::string_view message) {
  if (webView) {
    webView->loadHTMLString(statusPage(message));
  }
}

}  // namespace quendrix::app
