// Deliveries of links as the system may hand them over: byte 0 says whether the engine's
// address is known, the rest is the list of links, one per line. Only one of the five view
// names ever reaches a script, the view comes from the link's first "view" item or is
// "overview", and the effects come in the promised order.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/url_text.h"
#include "links/link_routing.h"

namespace {

using quendrix::fuzz::require;
namespace links = quendrix::links;

constexpr std::array<std::string_view, 5> allowedViews{"overview", "alerts", "platforms",
                                                       "providers", "projects"};

bool isAllowed(std::string_view view) {
  return std::find(allowedViews.begin(), allowedViews.end(), view) != allowedViews.end();
}

std::string scriptFor(std::string_view view) {
  return "window.quendrixGo && window.quendrixGo('" + std::string(view) + "')";
}

bool isOneOfTheScripts(const std::string& script) {
  return std::any_of(allowedViews.begin(), allowedViews.end(),
                     [&](std::string_view view) { return script == scriptFor(view); });
}

void checkLink(std::string_view link) {
  const auto kind = links::classifyLink(link);
  if (kind != links::LinkKind::ignored) {
    require(link.starts_with("quendrix://"), "a link that acts has the scheme and a host");
    const auto host = quendrix::fuzz::hostAfterSlashes(link.substr(9), "/?#");
    require(host == (kind == links::LinkKind::navigation ? "open" : "auth"),
            "a link acts by its host, written exactly");
  }

  const auto value = links::firstQueryValue(link, "view");
  if (value) {
    require(quendrix::fuzz::firstItem(link, "view") == *value,
            "the value is the first view item's, decoded, with + kept");
  }
  const std::string_view view = links::chooseView(link);
  require(isAllowed(view), "the chosen view is one of the five");
  if (view != "overview") {
    require(value == view, "a view other than overview is the link's own");
  }
  require(links::navigationScript(view) == scriptFor(view), "the script names the chosen view");
  // Whatever text is handed over, only a fixed script comes out.
  const std::string script = links::navigationScript(link);
  require(isOneOfTheScripts(script), "only the five fixed scripts are ever made");
  require(script == scriptFor(isAllowed(link) ? link : "overview"),
          "text outside the five becomes overview");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const bool addressKnown = (data[0] & 1) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> delivery;
  for (const auto line : quendrix::fuzz::splitAt(rest, '\n')) {
    delivery.emplace_back(line);
  }

  for (const auto& link : delivery) {
    checkLink(link);
  }

  const auto actions = links::routeLinks(delivery, addressKnown);
  if (!addressKnown) {
    require(actions.empty(), "nothing happens before the engine's address is known");
    return 0;
  }
  std::vector<links::LinkAction> expected;
  for (const auto& link : delivery) {
    if (links::classifyLink(link) == links::LinkKind::navigation) {
      expected.emplace_back(links::ShowView{links::chooseView(link)});
    }
  }
  for (const auto& link : delivery) {
    if (links::classifyLink(link) == links::LinkKind::signIn) {
      expected.emplace_back(links::SignIn{link});
    }
  }
  require(actions == expected, "navigation links in order, then sign-in links in order");
  for (const auto& action : actions) {
    if (const auto* show = std::get_if<links::ShowView>(&action)) {
      require(isAllowed(show->view), "a view outside the five never reaches a script");
    }
  }
  return 0;
}
