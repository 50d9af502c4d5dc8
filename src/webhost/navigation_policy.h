#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/web_view.h"

namespace quendrix::webhost {

inline constexpr std::string_view systemSettingsScheme = "x-apple.systempreferences";
inline constexpr std::string_view webSchemePrefix = "http";
inline constexpr std::string_view loopbackHost = "127.0.0.1";

struct NavigationDecision {
  platform::NavigationPolicy policy;
  // Handed to the system's handler for its scheme before the decision is given.
  std::optional<std::string> openExternally;

  bool operator==(const NavigationDecision&) const = default;
};

// The decision for a navigation in any frame, from its URL alone (absent when the request has
// none). Web addresses stay in the view only on 127.0.0.1; web addresses elsewhere and system
// settings links go to the system and are cancelled; everything else is allowed. Scheme and host
// are compared exactly, as written. Text that is not a valid URI reference is split the generic
// way (scheme up to the first ":", authority after "//") and its authority parsed alone; a host
// that still cannot be read counts as another host.
NavigationDecision decideNavigation(std::optional<std::string_view> url);

// A request for a new window never gets one: any URL it has goes to the system, whatever it is.
std::optional<std::string> newWindowTarget(std::optional<std::string_view> url);

}  // namespace quendrix::webhost
