#include "webhost/navigation_policy.h"

#include <boost/url/parse.hpp>

#include "text/url.h"

namespace quendrix::webhost {

namespace {

struct SchemeAndHost {
  std::optional<std::string> scheme;
  std::optional<std::string> host;
};

bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isSchemeChar(char c) {
  return isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Web views write some characters raw that a strict RFC 3986 parse rejects ("|", "[" in a
// path, "<" in a data URL), so such text is split into its components the generic way.
SchemeAndHost splitLoosely(std::string_view text) {
  SchemeAndHost parts;
  const std::size_t colon = text.find_first_of(":/?#");
  if (colon == std::string_view::npos || colon == 0 || text[colon] != ':' || !isAlpha(text[0])) {
    return parts;
  }
  for (std::size_t i = 0; i < colon; ++i) {
    if (!isSchemeChar(text[i])) {
      return parts;
    }
  }
  parts.scheme = std::string(text.substr(0, colon));
  const std::string_view rest = text.substr(colon + 1);
  if (rest.substr(0, 2) != "//") {
    return parts;
  }
  const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
  if (auto parsed = boost::urls::parse_authority(authority)) {
    parts.host = std::string(parsed->encoded_host());
  }
  return parts;
}

SchemeAndHost schemeAndHost(std::string_view text) {
  auto parsed = text::parseUriReference(text);
  if (!parsed) {
    return splitLoosely(text);
  }
  SchemeAndHost parts;
  if (parsed->has_scheme()) {
    parts.scheme = std::string(parsed->scheme());
  }
  if (parsed->has_authority()) {
    parts.host = std::string(parsed->encoded_host());
  }
  return parts;
}

}  // namespace

NavigationDecision decideNavigation(std::optional<std::string_view> url) {
  if (!url) {
    return {platform::NavigationPolicy::allow, std::nullopt};
  }
  const SchemeAndHost parts = schemeAndHost(*url);
  if (parts.scheme == systemSettingsScheme) {
    return {platform::NavigationPolicy::cancel, std::string(*url)};
  }
  if (!parts.scheme) {
    return {platform::NavigationPolicy::allow, std::nullopt};
  }
  if (parts.scheme->starts_with(webSchemePrefix)) {
    if (parts.host == loopbackHost) {
      return {platform::NavigationPolicy::allow, std::nullopt};
    }
    return {platform::NavigationPolicy::cancel, std::string(*url)};
  }
  return {platform::NavigationPolicy::allow, std::nullopt};
}

std::optional<std::string> newWindowTarget(std::optional<std::string_view> url) {
  if (!url) {
    return std::nullopt;
  }
  return std::string(*url);
}

}  // namespace quendrix::webhost
