// The links the engine's page is to take: held until it has first loaded, then routed.

#include <variant>

#include "app/engine_session/engine_session.h"
#include "links/account_link.h"
#include "links/link_routing.h"
#include "webhost/page_messages.h"

namespace quendrix::app {

void EngineSession::openURLs(const std::vector<std::string>& urls) {
  if (heldLinks_.holding()) {
    heldLinks_.hold(urls);
    return;
  }
  handleLinks(urls);
}

void EngineSession::pageLoaded(const std::optional<std::string>& url, bool statusPageShown) {
  // Only the engine's own page releases the links: its origin, which a status page lacks.
  if (!heldLinks_.holding() || !url_ || statusPageShown ||
      !webhost::fromEngine(url, url_->buffer())) {
    return;
  }
  handleLinks(heldLinks_.release());
}

void EngineSession::handleLinks(const std::vector<std::string>& urls) {
  // Every navigation link comes before every sign-in link; nothing at all while the engine's
  // address is unknown.
  for (const links::LinkAction& action : links::routeLinks(urls, url_.has_value())) {
    if (const auto* show = std::get_if<links::ShowView>(&action)) {
      if (surface_->window) {
        surface_->window->makeKeyAndOrderFront();
      }
      services_->application->activateIgnoringOtherApps();
      if (surface_->webView) {
        surface_->webView->evaluateJavaScript(links::navigationScript(show->view));
      }
    } else if (const auto* signIn = std::get_if<links::SignIn>(&action)) {
      requestAccountLink(signIn->link);
    }
  }
}

void EngineSession::requestAccountLink(const std::string& link) {
  if (!url_) {
    return;
  }
  auto request = links::accountLinkRequest(url_->buffer(), link);
  if (!request) {
    return;  // dropped without a sign, and without bringing the window forward
  }
  // Whatever the outcome, the window comes forward and the page is told. The completion runs
  // on the session's queue and only posts; the application is held strongly, since it is
  // activated even when the session is gone.
  services_->http->send(
      std::move(*request), [weakSelf = weak_from_this(), mainQueue = services_->mainQueue,
                            application = services_->application] {
        mainQueue->post([weakSelf, application] {
          auto self = weakSelf.lock();
          if (self && self->surface_->window) {
            self->surface_->window->makeKeyAndOrderFront();
          }
          application->activateIgnoringOtherApps();
          if (self && self->surface_->webView) {
            self->surface_->webView->evaluateJavaScript(std::string(links::signedInScript));
          }
        });
      });
}

}  // namespace quendrix::app
