#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/web_view.h"

namespace quendrix::webhost {

inline constexpr std::string_view loopbackHost = "127.0.0.1";
// The address of the status pages' Reload button: no page of any origin is there, and the
// window answers it only while it shows a status page that has the button.
inline constexpr std::string_view reloadAddress = "quendrix-shell:reload";
// A navigation this long after the user's input still answers it (a redirect).
inline constexpr std::chrono::milliseconds gestureReach{2000};

// What a URL is to the window, from its scheme and host as written.
enum class Destination {
  inView,   // no URL or no scheme, http or https on 127.0.0.1, about:, data:, blob:
  desktop,  // http or https elsewhere, mailto: what the desktop may open for the user
  ownLink,  // quendrix: routed like a link the desktop delivered
  nowhere,  // every other scheme: file:, view-source:, schemes the view cannot show
};

// Text that is not a valid URI reference is split the generic way (scheme up to the first
// ":", authority after "//") and its authority parsed alone; a host that still cannot be read
// counts as another host.
Destination destinationOf(std::optional<std::string_view> url);

// The URL as the page wrote it, without its fragment when that holds the access token (the
// fragment of `engineURL`): no address handed to the desktop carries the token into a browser's
// history or to another program.
std::string withoutAccessToken(std::string_view url, std::string_view engineURL);

struct NavigationDecision {
  platform::NavigationPolicy policy = platform::NavigationPolicy::allow;
  // Handed to the desktop's handler for its scheme before the decision is given.
  std::optional<std::string> openExternally;
  // A link of the application's own, routed as the desktop would deliver it.
  std::optional<std::string> routeLink;
  // The user clicked a Reload button: the page is to be loaded again.
  bool reloadPage = false;
  bool operator==(const NavigationDecision&) const = default;
};

// The navigation decisions of one web view. The desktop gets a URL only in answer to a user
// gesture, and at most one for each: an action the web view marks as the gesture's, or a
// redirect within gestureReach of the input. Everything else bound outside is cancelled and
// dropped.
class NavigationGate {
 public:
  using Clock = std::chrono::steady_clock;

  // The user pressed a key or a button: a new gesture.
  void userInput(Clock::time_point now);
  // A navigation in any frame, redirects included.
  NavigationDecision navigation(const platform::NavigationAction& action, Clock::time_point now);
  // A request for a new window, which is never made: what goes to the desktop, if anything. A
  // web address on the loopback goes too, as the user's click asked for a window of its own.
  std::optional<std::string> newWindow(const platform::NavigationAction& action,
                                       Clock::time_point now);

 private:
  // Whether the action answers the current gesture, whose one hand-off is then used.
  bool answersGesture(const platform::NavigationAction& action, bool redirectReaches,
                      Clock::time_point now) const;

  std::optional<Clock::time_point> lastInput_;
  bool handedOff_ = false;  // the current gesture's hand-off is used
};

}  // namespace quendrix::webhost
