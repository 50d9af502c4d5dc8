#pragma once

#include <optional>
#include <string_view>

#include <boost/url/url_view.hpp>

namespace quendrix::text {

// The strict RFC 3986 parse of a URI reference, or nothing when the text is not one. The view
// points into the text, which must outlive it.
//
// Boost.URL 1.81 reads a host that begins like an IPv4 address ("127.0.0.1.example.com") as
// that address and leaves the rest as a path. An authority is always followed by "/", "?", "#"
// or the end, so a parse whose path starts otherwise went wrong and gives nothing.
std::optional<boost::urls::url_view> parseUriReference(std::string_view text);

// The same for an absolute URI: one with a scheme.
std::optional<boost::urls::url_view> parseUri(std::string_view text);

}  // namespace quendrix::text
