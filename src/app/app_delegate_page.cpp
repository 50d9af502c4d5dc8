#include <utility>
#include <variant>

#include "app/app_delegate.h"
#include "webhost/navigation_policy.h"
#include "webhost/page_messages.h"
#include "webhost/ui_panels.h"

namespace quendrix::app {

namespace {

// Theme messages are applied at most this often: once a frame.
constexpr std::chrono::milliseconds themeFrame{16};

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
    const platform::NavigationAction& action) {
  const webhost::NavigationDecision decision =
      navigationGate.navigation(action, webhost::NavigationGate::Clock::now());
  // Handed to the system before the decision is given.
  if (decision.openExternally) {
    openOutside(*decision.openExternally);
  }
  if (decision.routeLink) {
    openURLs({*decision.routeLink});
  }
  // Only the button of a status page that stands for a page reloads; on the engine's page the
  // address does nothing. After the decision, so that the click's navigation has ended.
  if (decision.reloadPage && pageStopped) {
    services.mainQueue->post([weakSelf = weak_from_this()] {
      if (auto self = weakSelf.lock(); self && self->pageStopped) {
        self->reload();
      }
    });
  }
  return decision.policy;
}

void AppDelegate::createWebViewForNavigation(const platform::NavigationAction& action) {
  if (auto target = navigationGate.newWindow(action, webhost::NavigationGate::Clock::now())) {
    openOutside(*target);
  }
}

void AppDelegate::openOutside(const std::string& url) {
  services.workspace->openURL(engineURL ? webhost::withoutAccessToken(url, engineURL->buffer())
                                        : url);
}

void AppDelegate::didCommitNavigation() {
  pageDialogs.pageLoaded();
}

void AppDelegate::didReceiveScriptMessage(const platform::ScriptMessageBody& body) {
  const webhost::PageMessage message = webhost::classifyMessage(body);
  if (std::holds_alternative<webhost::IgnoredMessage>(message)) {
    return;
  }
  // Only the engine's own page talks to the shell.
  if (!engineURL || !webView || !webhost::fromEngine(webView->url(), engineURL->buffer())) {
    return;
  }
  if (const auto* theme = std::get_if<webhost::SetTheme>(&message)) {
    requestTheme(theme->value);
  } else if (const auto* request = std::get_if<webhost::FolderRequest>(&message)) {
    requestFolder(*request);
  }
}

void AppDelegate::requestTheme(std::string_view value) {
  const bool scheduled = pendingTheme.has_value();
  pendingTheme = std::string(value);
  if (scheduled) {
    return;
  }
  services.mainQueue->postAfter(themeFrame, [weakSelf = weak_from_this()] {
    auto self = weakSelf.lock();
    if (!self || !self->pendingTheme) {
      return;
    }
    const std::string theme = *std::exchange(self->pendingTheme, std::nullopt);
    self->applyTheme(theme);
  });
}

void AppDelegate::requestFolder(webhost::FolderRequest request) {
  const platform::OpenPanelSettings settings =
      webhost::folderPanelSettings(request, services.homeFolder);
  if (!window || folderPanelOpen) {
    return;  // a request while a panel is open is ignored
  }
  folderPanelOpen = true;
  services.panels->beginOpenPanel(
      *window, settings,
      [weakSelf = weak_from_this(), request](platform::ModalResponse response,
                                             std::vector<std::filesystem::path> chosen) {
        auto self = weakSelf.lock();
        if (self) {
          self->folderPanelOpen = false;
        }
        if (response != platform::ModalResponse::ok || chosen.empty()) {
          return;  // a cancelled panel sends nothing to the page
        }
        const auto script = webhost::folderAnswerScript(request, folderPathText(chosen.front()));
        if (!script || !self || !self->webView) {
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

void AppDelegate::runScriptDialog(const platform::ScriptDialogRequest& request,
                                  ScriptDialogCompletion completion) {
  // A page that goes on raising dialogs while the application quits gets no more.
  platform::Window* shownOn = services.application->isRunning() ? window.get() : nullptr;
  pageDialogs.run(shownOn, request, std::move(completion), PageDialogs::Clock::now());
}

void AppDelegate::dismissDialogs() {
  pageDialogs.dismissAll();
}

}  // namespace quendrix::app
