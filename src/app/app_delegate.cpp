#include "app/app_delegate.h"

#include <cstdlib>
#include <utility>

#include "app/developer_tools.h"
#include "app/linux/rendering.h"
#include "app/menu.h"
#include "app/spelling.h"
#include "app/status_page.h"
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

// The controllers are the delegate's alone and go with it; what one asks of another goes
// through the delegate, which calls them only on the main thread.
AppDelegate::AppDelegate(AppServices services)
    : services(std::make_shared<const AppServices>(std::move(services))),
      engineSession(std::make_shared<EngineSession>(
          this->services, surface,
          EngineSession::Page{
              .showMessage = [this](std::string_view message) { showMessage(message); },
              .loadEnginePage = [this] { pageCare->loadPage(std::nullopt); }})),
      pageCare(std::make_shared<PageCare>(
          this->services, surface, applicationName,
          PageCare::Links{.engineAddress = [this] { return engineURL(); },
                          .quitting = [this] { return quitFlow->quitting(); }})),
      quitFlow(std::make_shared<QuitFlow>(
          this->services, surface,
          QuitFlow::Steps{.dismissDialogs = [this] { pageCare->dismissDialogs(); },
                          .askDuringDownloads =
                              [this](std::function<void(bool)> proceed) {
                                downloads->askToQuit(std::move(proceed));
                              },
                          .pageHangs = [this] { return pageCare->pageHangs(); },
                          .saveFrame =
                              [this] {
                                if (frameAutosave) {
                                  frameAutosave->saveNow();
                                }
                              }})),
      downloads(std::make_shared<Downloads>(this->services, surface)),
      notifications(
          std::make_shared<PageNotifications>(this->services, [this] { return engineURL(); })),
      appearance(std::make_shared<WindowAppearance>(this->services, surface)),
      zoom(this->services, surface),
      find(std::make_shared<FindInPage>(surface)),
      fullScreen(surface),
      pageRequests(std::make_shared<PageRequests>(
          this->services, surface,
          PageRequests::Links{
              .engineAddress = [this] { return engineURL(); },
              .openLinks = [this](const std::vector<std::string>& urls) { openURLs(urls); },
              .reloadClicked = [this] { pageCare->statusPageReloadClicked(); },
              .requestTheme = [this](std::string_view value) { appearance->request(value); }})),
      menuActions(menuTable()) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationWillFinishLaunching() {
  // The instance is the session's own: the engine gets going while the window is being made.
  startEngine();
}

void AppDelegate::applicationDidFinishLaunching() {
  startEngine();  // once, should the application not have said it was about to launch
  createWebView();
  zoom.restore();
  applyTheme(launchTheme);
  // The starting page's load starts the web process, which then comes up while the window is
  // being made.
  showMessage(startingMessage);

  buildMenu();
  createWindow();
  // What the engine did while there was no web view: a launch error or the stop page, or else
  // its page once the address is known.
  pageCare->viewReady();
}

void AppDelegate::createWebView() {
  platform::WebViewConfiguration configuration;
  configuration.scriptMessageHandlerNames = {std::string(webhost::messageHandlerName)};
  configuration.maximumMessageSize = webhost::maximumMessageSize;
  configuration.messagesFromMainFrameOnly = webhost::messagesFromMainFrameOnly;
  configuration.inspectable = inspectionOn();
  configuration.consoleMessages = configuration.inspectable;
  configuration.contextMenuEntries = webhost::pageContextMenuEntries(configuration.inspectable);
  configuration.acceleratedCompositing = usesAcceleratedCompositing(services->gpuRenderNode);
  const auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string_view(value ? value : "");
  };
  configuration.spellingLanguages = spellingLanguages(variable("LANGUAGE"), variable("LANG"));
  // The delegate is the web view's navigation and UI delegate and its message handler.
  surface->webView = services->application->createWebView(configuration, weak_from_this());
  // Without the compositor a transparent page paints black: the view then takes the theme's
  // colour itself, from the first page on.
  appearance->setOpaqueWebView(!configuration.acceleratedCompositing);
  if (configuration.acceleratedCompositing) {
    surface->webView->setDrawsBackground(false);
  }
}

void AppDelegate::createWindow() {
  surface->window = services->application->createWindow(mainWindowDescription());
  // Its close button and Close ask the page before the application quits.
  surface->window->setCloseRequestHandler([weakSelf = weak_from_this()] {
    auto self = weakSelf.lock();
    return !self || self->quitFlow->windowShouldClose();
  });
  // Dark before anything is shown, whatever the system prefers; the page may change it later.
  applyTheme(launchTheme);
  surface->window->setContentView(*surface->webView);
  find->attach(find);
  surface->window->center();
  // A frame saved by an earlier run replaces the centred one here.
  frameAutosave = FrameAutosave::start(surface->window, services->frameStore, services->mainQueue,
                                       std::string(frameAutosaveName));
  surface->window->makeKeyAndOrderFront();
}

void AppDelegate::applicationWillQuit() {
  quitFlow->applicationWillQuit();
}

void AppDelegate::applicationWillTerminate() {
  engineSession->applicationWillTerminate();
  downloads->stopAll();
}

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() {
  return true;
}

void AppDelegate::applicationQuitRequested(platform::QuitRequest request) {
  quitFlow->requestQuit(request == platform::QuitRequest::user);
}

void AppDelegate::openURLs(const std::vector<std::string>& urls) {
  engineSession->openURLs(urls);
}

void AppDelegate::notificationActivated(const std::string& id, bool /*button*/) {
  // A download's notification and its button both show the file's folder.
  if (!notifications->activated(id)) {
    downloads->notificationActivated(id);
  }
}

void AppDelegate::reload() {
  pageCare->reload();
}

void AppDelegate::waitForEngineEnd(std::chrono::milliseconds limit) const {
  engineSession->waitForEnd(limit);
}

void AppDelegate::askToQuitDuringDownloads(std::function<void(bool proceed)> proceed) {
  downloads->askToQuit(std::move(proceed));
}

void AppDelegate::startEngine() {
  engineSession->start();
}

std::optional<std::string> AppDelegate::engineURL() const {
  if (const auto& url = engineSession->url()) {
    return std::string(url->buffer());
  }
  return std::nullopt;
}

void AppDelegate::showMessage(std::string_view message) {
  pageCare->showMessage(message);
}

void AppDelegate::applyTheme(std::string_view value) {
  appearance->apply(value);
}

void AppDelegate::buildMenu() {
  services->application->installMainMenu(mainMenu(inspectionOn()));
}

}  // namespace quendrix::app
