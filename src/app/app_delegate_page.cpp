#include <variant>

#include "app/app_delegate.h"
#include "webhost/navigation_policy.h"
#include "webhost/page_messages.h"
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

platform::NavigationPolicy AppDelegate::decidePolicyForNavigation(
    const std::optional<std::string>& url) {
  const webhost::NavigationDecision decision = webhost::decideNavigation(url);
  // Handed to the system before the decision is given.
  if (decision.openExternally) {
    services.workspace->openURL(*decision.openExternally);
  }
  return decision.policy;
}

void AppDelegate::createWebViewForNavigation(const std::optional<std::string>& url) {
  if (auto target = webhost::newWindowTarget(url)) {
    services.workspace->openURL(*target);
  }
}

void AppDelegate::didReceiveScriptMessage(const platform::ScriptMessageBody& body) {
  const webhost::PageMessage message = webhost::classifyMessage(body);
  if (const auto* theme = std::get_if<webhost::SetTheme>(&message)) {
    applyTheme(theme->value);
    return;
  }
  const auto* request = std::get_if<webhost::FolderRequest>(&message);
  if (!request) {
    return;
  }
  const platform::OpenPanelSettings settings =
      webhost::folderPanelSettings(*request, services.homeFolder);
  if (!window) {
    return;
  }
  // A second request while a panel is open begins a second panel; nothing guards against it.
  services.panels->beginOpenPanel(
      *window, settings,
      [weakSelf = weak_from_this(), request = *request](platform::ModalResponse response,
                                                        std::vector<std::filesystem::path> chosen) {
        if (response != platform::ModalResponse::ok || chosen.empty()) {
          return;  // a cancelled panel sends nothing to the page
        }
        const auto script = webhost::folderAnswerScript(request, folderPathText(chosen.front()));
        if (!script) {
          return;
        }
        auto self = weakSelf.lock();
        if (!self || !self->webView) {
          return;
        }
        self->webView->evaluateJavaScript(*script);
      });
}

void AppDelegate::runOpenPanel(FileChooserCompletion completion) {
  if (!window) {
    completion(std::nullopt);  // answered exactly once, even without a window to attach to
    return;
  }
  // The completion needs nothing of the delegate, so it holds none of it.
  services.panels->beginOpenPanel(
      *window, webhost::fileChooserSettings(),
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

void AppDelegate::runJavaScriptAlertPanel(const std::string& message) {
  services.panels->runAlert(webhost::alertSettings(message));
}

}  // namespace quendrix::app
