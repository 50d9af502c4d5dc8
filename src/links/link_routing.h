#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quendrix::links {

inline constexpr std::string_view linkScheme = "quendrix";
inline constexpr std::string_view navigationHost = "open";
inline constexpr std::string_view signInHost = "auth";

// The only view names that ever reach the page; the first is the default.
inline constexpr std::array<std::string_view, 5> viewNames{"overview", "alerts", "platforms",
                                                           "providers", "projects"};
inline constexpr std::string_view defaultView = viewNames[0];

enum class LinkKind { ignored, navigation, signIn };

// Scheme "quendrix" with host "open" or "auth", both compared exactly as written. A link that
// is not a valid URI, or has no host ("quendrix:open"), is ignored.
LinkKind classifyLink(std::string_view link);

// The value of the first query item named exactly `name`, percent-decoded with "+" kept as
// "+"; items split at their first "=". Nothing when the link has no such item, the item has no
// "=", or its value does not decode to UTF-8. Later items of that name are never looked at.
std::optional<std::string> firstQueryValue(std::string_view link, std::string_view name);

// The view a navigation link asks for: the first "view" item's value when it is exactly one of
// the allowed names, "overview" in every other case.
std::string_view chooseView(std::string_view link);

// window.quendrixGo && window.quendrixGo('NAME'); a name outside the allowed list is written as
// "overview".
std::string navigationScript(std::string_view view);

struct ShowView {
  std::string_view view;  // one of viewNames

  bool operator==(const ShowView&) const = default;
};

struct SignIn {
  std::string link;  // for the account-link request

  bool operator==(const SignIn&) const = default;
};

using LinkAction = std::variant<ShowView, SignIn>;

// One delivery of links, in the order their effects happen: every navigation link in list
// order, then every sign-in link in list order. Nothing is done until the engine's address is
// known, and nothing is kept for later.
std::vector<LinkAction> routeLinks(std::span<const std::string> links, bool engineAddressKnown);

}  // namespace quendrix::links
