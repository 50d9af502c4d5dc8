#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quendrix::keychain {

// Every request line starts with these five bytes; everything else on the engine's standard
// error is its own diagnostics.
inline constexpr std::string_view requestTag = "QXKC ";

// One request of the engine. Members of the request object that are not listed are ignored.
struct Request {
  std::int64_t id = 0;
  std::string op;
  std::string account;
  std::optional<std::string> value;  // only when "value" is a string
};

// The JSON text of a request line given without its line feed, or nothing when the line does
// not begin with the tag.
std::optional<std::string_view> requestBody(std::string_view line);

// The request in a JSON text, or nothing when the text is not valid UTF-8 or not an object with
// an integral "id" that fits 64 bits and with the strings "op" and "account".
std::optional<Request> parseRequest(std::string_view json);

}  // namespace quendrix::keychain
