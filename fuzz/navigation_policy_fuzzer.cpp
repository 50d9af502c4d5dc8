// The navigation decision on URL text of any kind. A decision either allows and hands nothing
// to the system, or cancels and hands over the URL as it came. Settings links always go out,
// text without a scheme and schemes other than web ones stay, and a web address stays in the
// view only when a browser would connect to 127.0.0.1 for it.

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
using quendrix::platform::NavigationPolicy;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);

  const auto none = quendrix::webhost::decideNavigation(std::nullopt);
  require(none.policy == NavigationPolicy::allow && !none.openExternally, "no URL is allowed");
  require(!quendrix::webhost::newWindowTarget(std::nullopt), "no URL opens nothing");
  require(quendrix::webhost::newWindowTarget(url) == std::string(url),
          "a new-window request hands its URL over as it came");

  const auto decision = quendrix::webhost::decideNavigation(url);
  if (decision.policy == NavigationPolicy::allow) {
    require(!decision.openExternally, "an allowed navigation hands nothing to the system");
  } else {
    require(decision.policy == NavigationPolicy::cancel, "a decision is allow or cancel");
    require(decision.openExternally == std::string(url),
            "a cancelled navigation hands its URL to the system as it came");
  }

  const auto scheme = quendrix::fuzz::schemeOf(url);
  if (scheme == "x-apple.systempreferences") {
    require(decision.policy == NavigationPolicy::cancel, "a settings link goes to the system");
  } else if (!scheme) {
    require(decision.policy == NavigationPolicy::allow, "text without a scheme stays in the view");
  } else if (scheme->starts_with("http")) {
    if (decision.policy == NavigationPolicy::allow) {
      require(quendrix::fuzz::browserHost(url) == "127.0.0.1",
              "a web address stays in the view only on 127.0.0.1");
    }
  } else {
    require(decision.policy == NavigationPolicy::allow, "other schemes stay in the view");
  }
  return 0;
}
