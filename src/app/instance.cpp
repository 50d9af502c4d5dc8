#include "app/instance.h"

#include "text/utf8.h"

namespace quendrix::app {

std::vector<std::string> linksFromArguments(std::span<const std::string> arguments) {
  std::vector<std::string> links;
  for (std::size_t index = 1; index < arguments.size(); ++index) {
    if (text::isValidUtf8(arguments[index])) {
      links.push_back(arguments[index]);
    }
  }
  return links;
}

InstanceRole claimInstance(platform::Desktop& desktop, const std::vector<std::string>& links) {
  // The primary instance's registration sets up the toolkit, which ends the process when the
  // display cannot be reached: a start that cannot reach its display only hands over.
  const bool canShowWindows = desktop.displayConfigured() && desktop.openDisplay();
  switch (desktop.registerInstance(!canShowWindows)) {
    case platform::Registration::failed:
      return canShowWindows ? InstanceRole::failed : InstanceRole::noDisplay;
    case platform::Registration::primary:
      // The web processes' sandbox would try to relay the bus that failed, and aborts when
      // that relay fails.
      if (!desktop.hasSessionBus()) {
        desktop.forgetSessionBus();
      }
      return InstanceRole::primary;
    case platform::Registration::remote:
      break;
  }
  if (!canShowWindows && !desktop.instanceRunning()) {
    return InstanceRole::noDisplay;
  }
  desktop.forward(links);
  return InstanceRole::forwarded;
}

}  // namespace quendrix::app
