#include "links/account_link.h"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <boost/url/url.hpp>

#include "links/link_routing.h"
#include "text/url.h"

namespace quendrix::links {

std::optional<platform::HttpRequest> accountLinkRequest(std::string_view engineAddress,
                                                        std::string_view link) {
  auto engine = text::parseUri(engineAddress);
  if (!engine || !engine->has_fragment()) {
    return std::nullopt;
  }
  // The request's path takes the place of the address's, so the address is hierarchical: its
  // path is empty or starts at the root, never "mailto:x" style.
  if (!engine->encoded_path().empty() && !engine->is_path_absolute()) {
    return std::nullopt;
  }
  // As written: a token is lower-case hexadecimal, and undecoded text cannot break a header.
  const std::string accessToken(engine->encoded_fragment());

  const auto state = firstQueryValue(link, "state");
  if (!state) {
    return std::nullopt;
  }
  const auto token = firstQueryValue(link, "token");
  if (!token) {
    return std::nullopt;
  }

  boost::urls::url target(*engine);
  target.remove_fragment();
  target.set_path(accountLinkPath);

  boost::json::object body;
  body["state"] = *state;
  body["token"] = *token;

  platform::HttpRequest request;
  request.url = std::string(target.buffer());
  request.method = "POST";
  request.headers = {{std::string(tokenHeader), accessToken}, {"content-type", "application/json"}};
  request.body = boost::json::serialize(body);
  request.timeout = platform::requestTimeout;
  return request;
}

}  // namespace quendrix::links
