// The account-link request on sign-in links of any text. Byte 0 chooses the engine's address:
// bit 0 clear builds the usual one (loopback, a port from bytes 1 and 2, a lower-case hex
// token of 6 to 64 digits from the bytes after them); bit 0 set takes the first line as the
// address. The rest is a list of links, one per line. The token travels in its header only,
// never in the URL, and the body holds exactly the link's first "state" and "token" values.

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/url_text.h"
#include "links/account_link.h"

namespace {

using quendrix::fuzz::require;

// Each run cuts one Engine off the front of the input, then hands it with each remaining line to
// checkRequest, which builds the request and compares it with values worked out separately. Checks
// that need a known host and port depend on `usual`; the others hold for whatever address the
// input spelled out. A broken check aborts through require, and no state is kept between runs.
struct Engine {
  std::string address;
  bool usual = false;
  std::string port;
};

Engine engineFrom(std::string_view& input) {
  Engine engine;
  const auto flags = static_cast<unsigned char>(input.empty() ? 0 : input[0]);
  if (!input.empty()) {
    input.remove_prefix(1);
  }
  if ((flags & 1) != 0) {
    // Without a line feed the whole input is the address. The npos case needs its own branch,
    // since npos + 1 wraps to 0 and would hand the address back as a link.
    const std::size_t end = input.find('\n');
    engine.address = std::string(input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    return engine;
  }
  unsigned port = 0;
  // High byte first: 0x1F 0x90 gives 31 * 256 + 144 = 8080. Two bytes cannot exceed 65535, so the
  // port stays in range.
  for (int i = 0; i < 2 && !input.empty(); ++i) {
    port = port * 256 + static_cast<unsigned char>(input[0]);
    input.remove_prefix(1);
  }
  std::size_t digits = 6;
  if (!input.empty()) {
    // The remainder is 0 to 58, hence 6 to 64 digits; a byte of 60 gives 7.
    digits += static_cast<unsigned char>(input[0]) % 59;
    input.remove_prefix(1);
  }
  std::string token;
  for (std::size_t i = 0; i < digits; ++i) {
    const auto byte = input.empty() ? 0 : static_cast<unsigned char>(input[0]);
    if (!input.empty()) {
      input.remove_prefix(1);
    }
    token += "0123456789abcdef"[byte % 16];
  }
  engine.usual = true;
  engine.port = std::to_string(port);
  engine.address = "http://127.0.0.1:" + engine.port + "/#" + token;
  return engine;
}

bool isHeaderSafe(std::string_view value) {
  // The explicit length keeps the NUL in the set; read as a C string, it would end after the line
  // feed.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

void checkRequest(const Engine& engine, std::string_view link) {
  const auto request = quendrix::links::accountLinkRequest(engine.address, link);
  const std::size_t hash = engine.address.find('#');
  if (hash == std::string::npos) {
    require(!request, "no request without an access token");
    return;
  }
  // A refusal is accepted here, so the checks below apply only to a request that was built.
  if (!request) {
    return;
  }
  // Splits at the first '#', so any later one belongs to the token.
  const std::string_view token = std::string_view(engine.address).substr(hash + 1);

  require(request->method == "POST", "the request is a POST");
  // Must precede the indexing of headers below.
  require(request->headers.size() == 2, "the request has its two headers");
  require(request->headers[0].first == "x-quendrix-token" && request->headers[0].second == token,
          "the token header carries the address's fragment as written");
  require(request->headers[1].first == "content-type" &&
              request->headers[1].second == "application/json",
          "the body is declared as JSON");
  for (const auto& [name, value] : request->headers) {
    require(isHeaderSafe(name) && isHeaderSafe(value), "no header can be split");
  }

  require(request->timeout == std::chrono::seconds(60), "a 60-second timeout");

  require(request->url.find('#') == std::string::npos, "the request URL has no fragment");
  require(request->url.find("/api/account/link") != std::string::npos,
          "the request goes to the account-link path");
  if (engine.usual) {
    require(request->url == "http://127.0.0.1:" + engine.port + "/api/account/link",
            "the request goes to the engine's host and port");
    // Only meaningful for a usual address: its token has at least six digits, so a port of at most
    // five cannot match it by chance, whereas an empty token would be found in any URL.
    require(request->url.find(token) == std::string::npos, "the URL never carries the token");
  }

  require(request->body.has_value(), "the request has a body");
  boost::system::error_code error;
  const boost::json::value body = boost::json::parse(*request->body, error);
  require(!error && body.is_object(), "the body is a JSON object");
  const auto& object = body.get_object();
  require(object.size() == 2, "the body has exactly two members");
  const auto* state = object.if_contains("state");
  const auto* signInToken = object.if_contains("token");
  require(
      state != nullptr && state->is_string() && signInToken != nullptr && signInToken->is_string(),
      "the body holds state and token as strings");
  require(quendrix::fuzz::firstItem(link, "state") == std::string_view(state->get_string()),
          "state is the link's first state value, decoded, with + kept");
  require(quendrix::fuzz::firstItem(link, "token") == std::string_view(signInToken->get_string()),
          "token is the link's first token value, decoded, with + kept");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const Engine engine = engineFrom(input);
  // Runs after engineFrom has consumed the address. With nothing left, splitAt still returns one
  // empty part, so the empty link is checked too.
  for (const auto link : quendrix::fuzz::splitAt(input, '\n')) {
    checkRequest(engine, link);
  }
  return 0;
}
