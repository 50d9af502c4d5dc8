/*
 * Runs Boost.URL's strict parse and passes the result through one check on the authority, shared
 * by the reference and the absolute form, so both refuse the same misread addresses.
 */
#include "text/url.h"

#include <boost/url/parse.hpp>

namespace quendrix::text {

namespace {

bool authorityIsWhole(const boost::urls::url_view& url) {
  return !url.has_authority() || url.encoded_path().empty() || url.encoded_path().front() == '/';
}

std::optional<boost::urls::url_view> whole(
    const boost::urls::result<boost::urls::url_view>& parsed) {
  if (!parsed || !authorityIsWhole(*parsed)) {
    return std::nullopt;
  }
  return *parsed;
}

}  // namespace

std::optional<boost::urls::url_view> parseUriReference(std::string_view text) {
  return whole(boost::urls::parse_uri_reference(text));
}

std::optional<boost::urls::url_view> parseUri(std::string_view text) {
  return whole(boost::urls::parse_uri(text));
}

}  // namespace quendrix::text
