#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/url/parse.hpp>

#include "app/app_delegate.h"

namespace quendrix::app {

// Reads the delegate's and its controllers' state for tests, on the thread that plays the main
// thread.
class AppDelegateTestAccess {
 public:
  static std::optional<std::string> engineURL(const AppDelegate& delegate) {
    return delegate.engineURL();
  }

  static runtime::Task* engine(const AppDelegate& delegate) {
    return delegate.engineSession->engine_.get();
  }

  // Whether the menu's table has a handler for the action.
  static bool handlesMenuAction(const AppDelegate& delegate, platform::MenuAction action) {
    return delegate.menuActions.handles(action);
  }

  // The engine's end, once the main thread has been told of it.
  static std::optional<runtime::Termination> engineTermination(const AppDelegate& delegate) {
    return delegate.engineSession->termination_;
  }

  // What the engine's output handler posts once the address is found.
  static void engineAddressFound(AppDelegate& delegate, std::string_view address) {
    delegate.engineSession->addressFound(boost::urls::url(boost::urls::parse_uri(address).value()));
  }

  // What the termination handler posts once the engine has ended.
  static void engineEnded(AppDelegate& delegate, runtime::Termination termination) {
    delegate.engineSession->ended(termination);
  }
};

}  // namespace quendrix::app
