#include "app/page_requests.h"

#include <filesystem>
#include <utility>
#include <variant>

#include "app/while_alive.h"
#include "webhost/ui_panels.h"

namespace quendrix::app {

namespace {

// A chosen folder as the page receives it: a plain path without a trailing slash.
std::string folderPathText(const std::filesystem::path& path) {
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') {
    text.pop_back();
  }
  return text;
}

}  // namespace

PageRequests::PageRequests(std::shared_ptr<const AppServices> services,
                           std::shared_ptr<const Surface> surface, Links links)
    : services_(std::move(services)), surface_(std::move(surface)), links_(std::move(links)) {}

platform::NavigationPolicy PageRequests::decidePolicyForNavigation(
    const platform::NavigationAction& action) {
  const webhost::NavigationDecision decision =
      navigationGate_.navigation(action, webhost::NavigationGate::Clock::now());
  // Handed to the system before the decision is given.
  if (decision.openExternally) {
    openOutside(*decision.openExternally);
  }
  if (decision.routeLink) {
    links_.openLinks({*decision.routeLink});
  }
  // After the decision, so that the click's navigation has ended.
  if (decision.reloadPage) {
    links_.reloadClicked();
  }
  return decision.policy;
}

void PageRequests::createWebViewForNavigation(const platform::NavigationAction& action) {
  if (auto target = navigationGate_.newWindow(action, webhost::NavigationGate::Clock::now())) {
    openOutside(*target);
  }
}

void PageRequests::userInput() {
  navigationGate_.userInput(webhost::NavigationGate::Clock::now());
}

void PageRequests::openOutside(const std::string& url) {
  const std::optional<std::string> engine = links_.engineAddress();
  services_->workspace->openURL(engine ? webhost::withoutAccessToken(url, *engine) : url);
}

void PageRequests::didReceiveScriptMessage(const platform::ScriptMessageBody& body) {
  const webhost::PageMessage message = webhost::classifyMessage(body);
  if (std::holds_alternative<webhost::IgnoredMessage>(message)) {
    return;
  }
  // Only the engine's own page talks to the shell.
  const std::optional<std::string> engine = links_.engineAddress();
  if (!engine || !surface_->webView || !webhost::fromEngine(surface_->webView->url(), *engine)) {
    return;
  }
  if (const auto* theme = std::get_if<webhost::SetTheme>(&message)) {
    links_.requestTheme(theme->value);
  } else if (const auto* request = std::get_if<webhost::FolderRequest>(&message)) {
    requestFolder(*request);
  }
}

void PageRequests::requestFolder(webhost::FolderRequest request) {
  const platform::OpenPanelSettings settings =
      webhost::folderPanelSettings(request, services_->homeFolder);
  if (!surface_->window || folderPanelOpen_) {
    return;  // a request while a panel is open is ignored
  }
  folderPanelOpen_ = true;
  services_->panels->beginOpenPanel(
      *surface_->window, settings,
      whileAlive(weak_from_this(), &PageRequests::folderChosen, request));
}

void PageRequests::folderChosen(const webhost::FolderRequest& request,
                                platform::ModalResponse response,
                                const std::vector<std::filesystem::path>& chosen) {
  folderPanelOpen_ = false;
  if (response != platform::ModalResponse::ok || chosen.empty()) {
    return;  // a cancelled panel sends nothing to the page
  }
  const auto script = webhost::folderAnswerScript(request, folderPathText(chosen.front()));
  if (script && surface_->webView) {
    surface_->webView->evaluateJavaScript(*script);
  }
}

void PageRequests::runOpenPanel(platform::WebViewDelegate::FileChooserCompletion completion) {
  if (!surface_->window) {
    completion(std::nullopt);  // answered exactly once, even without a window to attach to
    return;
  }
  // The completion needs nothing of the shell, so it holds none of it.
  services_->panels->beginOpenPanel(
      *surface_->window, webhost::fileChooserSettings(),
      [completion = std::move(completion)](platform::ModalResponse response,
                                           std::vector<std::filesystem::path> chosen) {
        std::optional<std::string> first;
        if (!chosen.empty()) {
          first = chosen.front().string();
        }
        auto answer = webhost::fileChooserAnswer(response == platform::ModalResponse::ok, first);
        if (!answer) {
          completion(std::nullopt);
          return;
        }
        completion(std::vector<std::filesystem::path>{std::filesystem::path(*answer)});
      });
}

}  // namespace quendrix::app
