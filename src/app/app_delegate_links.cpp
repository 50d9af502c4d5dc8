#include <variant>

#include "app/app_delegate.h"
#include "links/account_link.h"
#include "links/link_routing.h"
#include "webhost/page_messages.h"

namespace quendrix::app {

void AppDelegate::openURLs(const std::vector<std::string>& urls) {
  // Until the engine's page has first loaded, links wait for it; they go if the engine stops
  // first.
  if (heldLinks.holding()) {
    heldLinks.hold(urls);
    return;
  }
  handleLinks(urls);
}

void AppDelegate::didFinishLoad(const std::optional<std::string>& url) {
  // Only the engine's own page releases the links: its origin, which a status page lacks.
  if (!heldLinks.holding() || !engineURL || shownStatus ||
      !webhost::fromEngine(url, engineURL->buffer())) {
    return;
  }
  handleLinks(heldLinks.release());
}

void AppDelegate::handleLinks(const std::vector<std::string>& urls) {
  // Every navigation link comes before every sign-in link; nothing at all while the engine's
  // address is unknown.
  for (const links::LinkAction& action : links::routeLinks(urls, engineURL.has_value())) {
    if (const auto* show = std::get_if<links::ShowView>(&action)) {
      if (window) {
        window->makeKeyAndOrderFront();
      }
      services.application->activateIgnoringOtherApps();
      if (webView) {
        webView->evaluateJavaScript(links::navigationScript(show->view));
      }
    } else if (const auto* signIn = std::get_if<links::SignIn>(&action)) {
      requestAccountLink(signIn->link);
    }
  }
}

void AppDelegate::requestAccountLink(const std::string& link) {
  if (!engineURL) {
    return;
  }
  auto request = links::accountLinkRequest(engineURL->buffer(), link);
  if (!request) {
    return;  // dropped without a sign, and without bringing the window forward
  }
  // Whatever the outcome, the window comes forward and the page is told. The completion runs
  // on the session's queue and only posts; the application is held strongly, since it is
  // activated even when the delegate is gone.
  services.http->send(std::move(*request),
                      [weakSelf = weak_from_this(), mainQueue = services.mainQueue,
                       application = services.application] {
                        mainQueue->post([weakSelf, application] {
                          if (auto self = weakSelf.lock(); self && self->window) {
                            self->window->makeKeyAndOrderFront();
                          }
                          application->activateIgnoringOtherApps();
                          if (auto self = weakSelf.lock(); self && self->webView) {
                            self->webView->evaluateJavaScript(std::string(links::signedInScript));
                          }
                        });
                      });
}

}  // namespace quendrix::app
