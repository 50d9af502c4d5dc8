#include "links/link_routing.h"

#include <algorithm>
#include <cstdint>

#include "text/url.h"
#include "text/utf8.h"

namespace quendrix::links {

LinkKind classifyLink(std::string_view link) {
  auto parsed = text::parseUriReference(link);
  if (!parsed || !parsed->has_scheme() || parsed->scheme() != linkScheme ||
      !parsed->has_authority()) {
    return LinkKind::ignored;
  }
  const std::string_view host = parsed->encoded_host();
  if (host == navigationHost) {
    return LinkKind::navigation;
  }
  if (host == signInHost) {
    return LinkKind::signIn;
  }
  return LinkKind::ignored;
}

std::optional<std::string> firstQueryValue(std::string_view link, std::string_view name) {
  auto parsed = text::parseUriReference(link);
  // An empty query holds one item with no name and no value, so it never has the item asked
  // for; Boost.URL 1.81 also reads past the end of the text when such a query is followed by a
  // fragment ("?#"), so it is not iterated at all.
  if (!parsed || !parsed->has_query() || parsed->encoded_query().empty()) {
    return std::nullopt;
  }
  // The default decoding reads "+" as a space; here a plus sign stays a plus sign.
  const boost::urls::encoding_opts plusKept{false, false, false};
  for (const auto& item : parsed->params(plusKept)) {
    if (item.key != name) {
      continue;
    }
    if (!item.has_value || !text::isValidUtf8(item.value)) {
      return std::nullopt;
    }
    return item.value;
  }
  return std::nullopt;
}

std::string_view chooseView(std::string_view link) {
  const auto value = firstQueryValue(link, "view");
  if (!value) {
    return defaultView;
  }
  const auto allowed = std::find(viewNames.begin(), viewNames.end(), *value);
  return allowed == viewNames.end() ? defaultView : *allowed;
}

std::string navigationScript(std::string_view view) {
  // Only a fixed name is ever written into the script, so nothing needs escaping.
  const bool allowed = std::find(viewNames.begin(), viewNames.end(), view) != viewNames.end();
  std::string script = "window.quendrixGo && window.quendrixGo('";
  script += allowed ? view : defaultView;
  script += "')";
  return script;
}

std::vector<LinkAction> routeLinks(std::span<const std::string> links, bool engineAddressKnown) {
  std::vector<LinkAction> actions;
  if (!engineAddressKnown) {
    return actions;
  }
  for (const std::string& link : links) {
    if (classifyLink(link) == LinkKind::navigation) {
      actions.emplace_back(ShowView{chooseView(link)});
    }
  }
  for (const std::string& link : links) {
    if (classifyLink(link) == LinkKind::signIn) {
      actions.emplace_back(SignIn{link});
    }
  }
  return actions;
}

}  // namespace quendrix::links
