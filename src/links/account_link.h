#pragma once

#include <optional>
#include <string_view>

#include "platform/http.h"

namespace quendrix::links {

inline constexpr std::string_view accountLinkPath = "/api/account/link";
inline constexpr std::string_view tokenHeader = "x-quendrix-token";
inline constexpr std::string_view signedInScript =
    "window.quendrixSignedIn && window.quendrixSignedIn()";

// The request that hands a sign-in link's "state" and "token" to the engine: a POST of
// {"state":…,"token":…} to the engine's address with its path replaced and its fragment
// removed, carrying the fragment (the access token) in a header and never in the URL. Nothing
// when the engine's address has no fragment or cannot be parsed, or when the link lacks a
// valued first "state" or first "token" item.
std::optional<platform::HttpRequest> accountLinkRequest(std::string_view engineAddress,
                                                        std::string_view link);

}  // namespace quendrix::links
