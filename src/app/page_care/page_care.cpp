// The page on screen: status pages, the one Reload, and what follows a crashed web process or
// a page that could not be loaded.

#include "app/page_care/page_care.h"

#include <utility>

#include "app/status_page.h"
#include "app/while_alive.h"

namespace quendrix::app {

PageCare::PageCare(std::shared_ptr<const AppServices> services,
                   std::shared_ptr<const Surface> surface, std::string_view applicationName,
                   Links links)
    : services_(std::move(services)),
      surface_(std::move(surface)),
      links_(std::move(links)),
      pageDialogs_(services_->panels, applicationName) {}

void PageCare::showMessage(std::string_view message) {
  if (!surface_->webView) {
    pendingMessage_ = std::string(message);  // shown once the web view exists
    return;
  }
  shownStatus_ = std::string(message);
  pageStopped_ = false;
  surface_->webView->loadHTMLString(statusPage(message));
}

void PageCare::loadPage(std::optional<std::string> address) {
  const std::optional<std::string> engineAddress = links_.engineAddress();
  if (!surface_->webView || !engineAddress) {
    return;
  }
  shownStatus_.reset();
  pageStopped_ = false;
  missingPage_.reset();
  const bool known = address && !address->empty() && *address != "about:blank";
  surface_->webView->load(platform::UrlRequest{known ? *address : *engineAddress});
}

void PageCare::viewReady() {
  // What the engine did while there was no web view: a launch error or the stop page, or else
  // its page once the address is known.
  if (pendingMessage_) {
    showMessage(*std::exchange(pendingMessage_, std::nullopt));
  } else if (links_.engineAddress()) {
    loadPage(std::nullopt);
  }
}

void PageCare::reload() {
  const std::shared_ptr<platform::WebView>& webView = surface_->webView;
  if (!webView) {
    return;
  }
  // A hung web process would answer a reload only once it is done: it goes, and what it
  // showed is loaded in a new one.
  std::optional<std::string> hungAddress;
  if (pageHangs_) {
    hungAddress = webView->url();
    webView->terminateWebProcess();
    forgetHang();
    services_->application->setPageRunning(true);
  }
  if (pageStopped_) {
    loadPage(missingPage_);
  } else if (shownStatus_) {
    // Loaded from bytes, a status page would reload as nothing.
    showMessage(std::string(*shownStatus_));
  } else if (hungAddress) {
    loadPage(hungAddress);
  } else {
    webView->reload();
  }
}

void PageCare::statusPageReloadClicked() {
  // On the engine's page the address does nothing.
  if (!pageStopped_) {
    return;
  }
  services_->mainQueue->post(whileAlive(weak_from_this(), &PageCare::reloadStatusPage));
}

void PageCare::reloadStatusPage() {
  if (pageStopped_) {
    reload();
  }
}

void PageCare::webProcessEnded(platform::WebProcessEnd end) {
  if (end == platform::WebProcessEnd::endedByOwner || !surface_->webView) {
    return;  // ended here, by a reload of a hung page, which loads again itself
  }
  forgetHang();
  services_->application->setPageRunning(true);  // whatever loads next starts a new process
  if (shownStatus_) {
    // A status page is only shown again, with what it stands for.
    if (pageStopped_) {
      showPageMissing(*shownStatus_, missingPage_);
    } else {
      showMessage(std::string(*shownStatus_));
    }
    return;
  }
  const PageRecovery::Response response = pageRecovery_.crashed(services_->now());
  // The address the page was at, an inner one too, is what comes back.
  showPageMissing(pageStoppedMessage, surface_->webView->url());
  if (response == PageRecovery::Response::reload) {
    loadPage(missingPage_);
  }
}

bool PageCare::didFailLoad(const std::string& url, platform::LoadFailure failure) {
  // A load that another took the place of, or that became a download, has not failed.
  if (failure != platform::LoadFailure::failed || !surface_->webView || shownStatus_ ||
      links_.quitting()) {
    return false;
  }
  showPageMissing(pageUnreachableMessage, url);
  return true;
}

void PageCare::showPageMissing(std::string_view message, std::optional<std::string> address) {
  if (!surface_->webView) {
    return;
  }
  shownStatus_ = std::string(message);
  pageStopped_ = true;
  missingPage_ = std::move(address);
  surface_->webView->loadHTMLString(statusPageWithReload(message));
}

void PageCare::runScriptDialog(const platform::ScriptDialogRequest& request,
                               platform::WebViewDelegate::ScriptDialogCompletion completion) {
  // A page that goes on raising dialogs while the application quits gets no more.
  platform::Window* shownOn =
      services_->application->isRunning() ? surface_->window.get() : nullptr;
  pageDialogs_.run(shownOn, request, std::move(completion), PageDialogs::Clock::now());
}

}  // namespace quendrix::app
