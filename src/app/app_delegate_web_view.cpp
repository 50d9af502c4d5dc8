// The web view's calls, each handed to the controller that answers it.

#include "app/app_delegate.h"

namespace quendrix::app {

// The policy that pageRequests returns is the answer the web view gets; the delegate changes
// nothing in it.
platform::NavigationPolicy AppDelegate::decidePolicyForNavigation(
    const platform::NavigationAction& action) {
  return pageRequests->decidePolicyForNavigation(action);
}

void AppDelegate::createWebViewForNavigation(const platform::NavigationAction& action) {
  pageRequests->createWebViewForNavigation(action);
}

// The input is recorded with pageRequests first, and only then is the web process asked to answer.
void AppDelegate::userDidInteract() {
  pageRequests->userInput();
  pageCare->askWebProcessForAnswer();
}

void AppDelegate::didCommitNavigation() {
  pageCare->pageCommitted();
}

// The completion is moved on, so from here only pageRequests can answer the panel.
void AppDelegate::runOpenPanel(FileChooserCompletion completion) {
  pageRequests->runOpenPanel(std::move(completion));
}

void AppDelegate::runScriptDialog(const platform::ScriptDialogRequest& request,
                                  ScriptDialogCompletion completion) {
  pageCare->runScriptDialog(request, std::move(completion));
}

void AppDelegate::didReceiveScriptMessage(const platform::ScriptMessageBody& body) {
  pageRequests->didReceiveScriptMessage(body);
}

// The line is written only when there is a log, the engine's address is known and the web view's
// page comes from the engine; otherwise the text is dropped.
void AppDelegate::didReceiveConsoleMessage(const std::string& text) {
  engineSession->logPageLine(text);
}

// The delegate gives up its hold on the download here. Without a window, or when the save panel is
// not confirmed, the download is cancelled.
void AppDelegate::decideDownloadDestination(std::shared_ptr<platform::Download> download,
                                            const std::string& suggestedFilename) {
  downloads->decideDestination(std::move(download), suggestedFilename);
}

bool AppDelegate::wheelWithPrimaryModifier(double deltaY) {
  return zoom.wheel(deltaY);
}

bool AppDelegate::allowsNotifications(const std::optional<std::string>& pageURL) {
  return notifications->allows(pageURL);
}

bool AppDelegate::showPageNotification(const platform::PageNotification& notification) {
  return notifications->show(notification);
}

void AppDelegate::pageNotificationClosed(std::uint64_t id) {
  notifications->closed(id);
}

void AppDelegate::webProcessEnded(platform::WebProcessEnd end) {
  pageCare->webProcessEnded(end);
}

void AppDelegate::webProcessResponsivenessChanged(bool responsive) {
  pageCare->webProcessResponsivenessChanged(responsive);
}

// pageCare knows whether a status page is showing; that is read as the load ends and passed on
// with the address, which may be absent.
void AppDelegate::didFinishLoad(const std::optional<std::string>& url) {
  engineSession->pageLoaded(url, pageCare->showsStatus());
}

bool AppDelegate::didFailLoad(const std::string& url, platform::LoadFailure failure) {
  return pageCare->didFailLoad(url, failure);
}

void AppDelegate::webViewDidClose() {
  quitFlow->webViewDidClose();
}

void AppDelegate::beforeUnloadQuestionShown() {
  quitFlow->beforeUnloadQuestionShown();
}

}  // namespace quendrix::app
