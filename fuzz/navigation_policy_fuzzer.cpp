// The navigation decisions on URL text of any kind. Without the user's input nothing goes to
// the system; with it, only web addresses away from 127.0.0.1 and mail addresses do, as they
// came, once. What stays in the view is a web address on 127.0.0.1, text without a scheme, or a
// blank or inline document; the application's own links are routed, never handed over.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "fuzz/url_text.h"
#include "webhost/navigation_policy.h"

namespace {

using quendrix::fuzz::require;
using quendrix::platform::NavigationAction;
using quendrix::platform::NavigationPolicy;
using quendrix::webhost::NavigationGate;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  const NavigationGate::Clock::time_point now{std::chrono::hours(1)};
  const NavigationAction clicked{url, true, false};

  NavigationGate unasked;
  const auto quiet = unasked.navigation(clicked, now);
  require(!quiet.openExternally && !quiet.routeLink, "nothing leaves without the user's input");
  require(!unasked.newWindow(clicked, now), "no window is opened without the user's input");

  NavigationGate gate;
  gate.userInput(now);
  const auto decision = gate.navigation(clicked, now);
  const auto scheme = quendrix::fuzz::schemeOf(url);
  const bool web = scheme == "http" || scheme == "https";
  if (decision.policy == NavigationPolicy::allow) {
    require(!decision.openExternally && !decision.routeLink, "what stays is handed nowhere");
    if (web) {
      require(quendrix::fuzz::browserHost(url) == "127.0.0.1",
              "a web address stays in the view only on 127.0.0.1");
    } else if (scheme) {
      require(scheme == "about" || scheme == "data" || scheme == "blob",
              "only blank and inline documents stay besides the web's");
    }
  } else {
    require(decision.policy == NavigationPolicy::cancel, "a decision is allow or cancel");
    if (decision.openExternally) {
      require(*decision.openExternally == url, "a hand-off is the URL as it came");
      require(web || scheme == "mailto", "only web and mail addresses go to the system");
    }
    if (decision.routeLink) {
      require(scheme == "quendrix" && *decision.routeLink == url, "only own links are routed");
    }
  }
  require(!gate.navigation(clicked, now).openExternally, "one hand-off for each gesture");

  NavigationGate windows;
  windows.userInput(now);
  if (const auto opened = windows.newWindow(clicked, now)) {
    require(*opened == url && (web || scheme == "mailto"),
            "a window goes out only for a web or mail address, as it came");
  }
  if (!scheme) {
    require(decision.policy == NavigationPolicy::allow, "text without a scheme stays in the view");
  }
  return 0;
}
