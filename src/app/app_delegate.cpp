#include "app/app_delegate.h"

#include <cstdlib>
#include <utility>

#include "app/menu.h"
#include "app/rendering.h"
#include "app/spelling.h"
#include "app/status_page.h"
#include "app/theme.h"
#include "webhost/context_menu.h"
#include "webhost/page_messages.h"

namespace quendrix::app {

namespace {

constexpr std::string_view launchTheme = "dark";
constexpr std::string_view applicationName = platform::applicationName;
constexpr std::string_view frameAutosaveName = "QuendrixMain";

// The one window: 1100 by 720 points of content before it is centred, titled, closable,
// miniaturizable and resizable, with a hidden title over a transparent title bar.
platform::WindowDescription mainWindowDescription() {
  platform::WindowDescription description;
  description.contentWidth = 1100;
  description.contentHeight = 720;
  description.styleMask =
      platform::titled | platform::closable | platform::miniaturizable | platform::resizable;
  description.title = std::string(applicationName);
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
      keychain(keychain::KeychainBridge::create(this->services.keychainStore)),
      pageDialogs(this->services.panels, applicationName) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationWillFinishLaunching() {
  // The instance is the session's own: the engine gets going while the window is being made.
  startEngine();
}

void AppDelegate::applicationDidFinishLaunching() {
  startEngine();  // once, should the application not have said it was about to launch

  platform::WebViewConfiguration configuration;
  configuration.scriptMessageHandlerNames = {std::string(webhost::messageHandlerName)};
  configuration.maximumMessageSize = webhost::maximumMessageSize;
  configuration.messagesFromMainFrameOnly = webhost::messagesFromMainFrameOnly;
  configuration.contextMenuEntries = webhost::pageContextMenuEntries();
  configuration.acceleratedCompositing = usesAcceleratedCompositing(services.gpuRenderNode);
  const auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string_view(value ? value : "");
  };
  configuration.spellingLanguages = spellingLanguages(variable("LANGUAGE"), variable("LANG"));
  // The delegate is the web view's navigation and UI delegate and its message handler.
  webView = services.application->createWebView(configuration, weak_from_this());
  // Without the compositor a transparent page paints black: the view then takes the theme's
  // colour itself, from the first page on.
  opaqueWebView = !configuration.acceleratedCompositing;
  if (!opaqueWebView) {
    webView->setDrawsBackground(false);
  }
  restoreZoom();
  applyTheme(launchTheme);
  // The starting page's load starts the web process, which then comes up while the window is
  // being made.
  showMessage(startingMessage);

  buildMenu();
  window = services.application->createWindow(mainWindowDescription());
  // Its close button and Close ask the page before the application quits.
  window->setCloseRequestHandler([weakSelf = weak_from_this()] {
    auto self = weakSelf.lock();
    return !self || self->windowShouldClose();
  });
  // Dark before anything is shown, whatever the system prefers; the page may change it later.
  applyTheme(launchTheme);
  window->setContentView(*webView);
  window->center();
  // A frame saved by an earlier run replaces the centred one here.
  frameAutosave = FrameAutosave::start(window, services.frameStore, services.mainQueue,
                                       std::string(frameAutosaveName));
  window->makeKeyAndOrderFront();

  // What the engine did while there was no web view: a launch error or the stop page, or else
  // its page once the address is known.
  if (pendingMessage) {
    showMessage(*std::exchange(pendingMessage, std::nullopt));
  } else if (engineURL) {
    loadEnginePage();
  }
}

void AppDelegate::applicationWillQuit() {
  dismissDialogs();
}

void AppDelegate::applicationWillTerminate() {
  // Not awaited here: the engine's end is not reported while the application terminates.
  // Everything the engine started is asked too.
  if (engine) {
    engine->terminateGroup();
  }
  logHeldEngineLines();
  stopDownloads();
}

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() {
  return true;
}

void AppDelegate::reload() {
  if (!webView) {
    return;
  }
  // A hung web process would answer a reload only once it is done: it goes, and what it
  // showed is loaded in a new one.
  std::optional<std::string> hungAddress;
  if (pageHangs) {
    hungAddress = webView->url();
    webView->terminateWebProcess();
    forgetHang();
    services.application->setPageRunning(true);
  }
  if (pageStopped) {
    loadPage(missingPage);
  } else if (shownStatus) {
    // Loaded from bytes, a status page would reload as nothing.
    showMessage(std::string(*shownStatus));
  } else if (hungAddress) {
    loadPage(hungAddress);
  } else {
    webView->reload();
  }
}

void AppDelegate::loadEnginePage() {
  loadPage(std::nullopt);
}

void AppDelegate::loadPage(std::optional<std::string> address) {
  if (!webView || !engineURL) {
    return;
  }
  shownStatus.reset();
  pageStopped = false;
  missingPage.reset();
  const std::string engineAddress(engineURL->buffer());
  const bool known = address && !address->empty() && *address != "about:blank";
  webView->load(platform::UrlRequest{known ? *address : engineAddress});
}

void AppDelegate::buildMenu() {
  services.application->installMainMenu(mainMenu());
}

void AppDelegate::applyTheme(std::string_view value) {
  const platform::Appearance appearance = resolveTheme(value, services.systemAppearance.get());
  if (webView && opaqueWebView) {
    webView->setBackgroundColor(backgroundColor(appearance));
  }
  if (!window) {
    return;
  }
  // Appearance first, then the colour behind the page; both on every call.
  window->setAppearance(appearance);
  window->setBackgroundColor(backgroundColor(appearance));
}

void AppDelegate::showMessage(std::string_view message) {
  if (!webView) {
    pendingMessage = std::string(message);  // shown once the web view exists
    return;
  }
  shownStatus = std::string(message);
  pageStopped = false;
  webView->loadHTMLString(statusPage(message));
}

}  // namespace quendrix::app
