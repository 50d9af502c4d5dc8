/*
 * Decides whether an address stays in the view, goes to the desktop, is routed as an own link or
 * is dropped. The address is first split into scheme and host, from which destinationOf picks the
 * destination. NavigationGate then ties leaving the view to user input: userInput opens the gate,
 * and an address handed out by navigation or newWindow closes it until the next input.
 */
#include "webhost/navigation_policy.h"

#include <array>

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
  // The first delimiter has to be the colon: "a/b:c" is a path and has no scheme.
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
  // When no delimiter follows, find_first_of gives npos, and npos - 2 still exceeds the text's
  // length, so the authority runs to the end.
  const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
  // An authority that does not parse leaves the host unset while the scheme stands, so an http
  // address of that kind never compares equal to the loopback host.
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

// What the view shows itself besides the loopback's web pages: blank and inline documents.
constexpr std::array<std::string_view, 3> inViewSchemes{"about", "data", "blob"};

bool isLoopbackWebAddress(std::string_view url) {
  const SchemeAndHost parts = schemeAndHost(url);
  return (parts.scheme == "http" || parts.scheme == "https") && parts.host == loopbackHost;
}

char lowerCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string withoutAccessToken(std::string_view url, std::string_view engineURL) {
  const auto engine = text::parseUri(engineURL);
  const std::size_t hash = url.find('#');
  // An empty token would be found in every fragment, so without this test unrelated fragments
  // would be cut off too.
  if (!engine || !engine->has_fragment() || engine->encoded_fragment().empty() ||
      hash == std::string_view::npos) {
    return std::string(url);
  }
  // The token is hexadecimal, which a page may write in either case.
  std::string fragment(url.substr(hash + 1));
  std::string token(engine->encoded_fragment());
  for (std::string* text : {&fragment, &token}) {
    for (char& c : *text) {
      c = lowerCase(c);
    }
  }
  if (fragment.find(token) == std::string::npos) {
    return std::string(url);
  }
  return std::string(url.substr(0, hash));
}

Destination destinationOf(std::optional<std::string_view> url) {
  if (!url) {
    return Destination::inView;
  }
  const SchemeAndHost parts = schemeAndHost(*url);
  if (!parts.scheme) {
    return Destination::inView;
  }
  const std::string& scheme = *parts.scheme;
  if (scheme == "http" || scheme == "https") {
    return parts.host == loopbackHost ? Destination::inView : Destination::desktop;
  }
  if (scheme == "mailto") {
    return Destination::desktop;
  }
  if (scheme == "quendrix") {
    return Destination::ownLink;
  }
  for (std::string_view shown : inViewSchemes) {
    if (scheme == shown) {
      return Destination::inView;
    }
  }
  // A scheme not named above, such as "ftp", is neither shown nor handed on.
  return Destination::nowhere;
}

void NavigationGate::userInput(Clock::time_point now) {
  lastInput_ = now;
  handedOff_ = false;
}

bool NavigationGate::answersGesture(const platform::NavigationAction& action, bool redirectReaches,
                                    Clock::time_point now) const {
  // Even an action marked as a gesture needs recorded input that has not yet been used for a
  // handoff.
  if (!lastInput_ || handedOff_) {
    return false;
  }
  if (action.userGesture) {
    return true;
  }
  // Only a redirect is bound by time: it may follow the input by up to gestureReach, that duration
  // included.
  return redirectReaches && action.redirect && now - *lastInput_ <= gestureReach;
}

NavigationDecision NavigationGate::navigation(const platform::NavigationAction& action,
                                              Clock::time_point now) {
  NavigationDecision decision;
  // Compared before the address is classified, so it is cancelled whatever its scheme; the reload
  // depends on the action's own gesture flag and not on the gate.
  if (action.url == reloadAddress) {
    decision.policy = platform::NavigationPolicy::cancel;
    decision.reloadPage = action.userGesture;
    return decision;
  }
  switch (destinationOf(action.url)) {
    case Destination::inView:
      return decision;
    case Destination::desktop:
      decision.policy = platform::NavigationPolicy::cancel;
      if (answersGesture(action, true, now)) {
        // Uses up the input: a second outside address after the same click is cancelled without
        // being opened.
        handedOff_ = true;
        decision.openExternally = *action.url;
      }
      return decision;
    case Destination::ownLink:
      decision.policy = platform::NavigationPolicy::cancel;
      // Passes the same test as the desktop case but leaves handedOff_ alone, so routing an own
      // link does not use up the input.
      if (answersGesture(action, true, now)) {
        decision.routeLink = *action.url;
      }
      return decision;
    case Destination::nowhere:
      decision.policy = platform::NavigationPolicy::cancel;
      return decision;
  }
  return decision;
}

std::optional<std::string> NavigationGate::newWindow(const platform::NavigationAction& action,
                                                     Clock::time_point now) {
  // The loopback's web pages open in the browser like any other: the window keeps one page.
  if (!action.url ||
      (destinationOf(action.url) != Destination::desktop && !isLoopbackWebAddress(*action.url))) {
    return std::nullopt;
  }
  // Redirects do not count here, so a window needs a gesture of its own.
  if (!answersGesture(action, false, now)) {
    return std::nullopt;
  }
  // Shared with navigation(): a click that opened a window cannot also send the page's next
  // navigation to the desktop.
  handedOff_ = true;
  return *action.url;
}

}  // namespace quendrix::webhost
