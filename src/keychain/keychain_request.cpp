#include "keychain/keychain_request.h"

#include <array>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>
#include <cmath>

namespace quendrix::keychain {

namespace {

// An "id" written as 7.0 or 1e3 arrives as a double; it counts when its value is a whole
// number inside the signed 64-bit range. 2^63 itself is out of range, which is also where
// 9223372036854775807 lands when written as a double.
std::optional<std::int64_t> integralId(const boost::json::value& id) {
  if (const auto* integer = id.if_int64()) {
    return *integer;
  }
  if (const auto* number = id.if_double()) {
    constexpr double lowest = -0x1p63;
    constexpr double pastHighest = 0x1p63;
    if (std::isfinite(*number) && std::trunc(*number) == *number && *number >= lowest &&
        *number < pastHighest) {
      return static_cast<std::int64_t>(*number);
    }
  }
  // An unsigned kind only ever holds a value above the signed range.
  return std::nullopt;
}

const boost::json::string* stringMember(const boost::json::object& object, std::string_view key) {
  const auto* member = object.if_contains(key);
  return member ? member->if_string() : nullptr;
}

}  // namespace

std::optional<std::string_view> requestBody(std::string_view line) {
  if (!line.starts_with(requestTag)) {
    return std::nullopt;
  }
  return line.substr(requestTag.size());
}

std::optional<Request> parseRequest(std::string_view json) {
  // Requests are small: their parse tree lives on the stack unless a request is unusually
  // large.
  std::array<unsigned char, 4096> storage;
  boost::json::monotonic_resource resource(storage.data(), storage.size());
  // The parser rejects invalid UTF-8 wherever it occurs: in strings it is invalid, and outside
  // them no byte above 0x7F is allowed at all.
  boost::system::error_code error;
  const boost::json::value parsed = boost::json::parse(json, error, &resource);
  if (error) {
    return std::nullopt;
  }
  const auto* object = parsed.if_object();
  if (object == nullptr) {
    return std::nullopt;
  }

  const auto* idMember = object->if_contains("id");
  if (idMember == nullptr) {
    return std::nullopt;
  }
  const auto id = integralId(*idMember);
  if (!id) {
    return std::nullopt;
  }
  const auto* op = stringMember(*object, "op");
  if (op == nullptr) {
    return std::nullopt;
  }
  const auto* account = stringMember(*object, "account");
  if (account == nullptr) {
    return std::nullopt;
  }

  Request request{*id, std::string(*op), std::string(*account), std::nullopt};
  if (const auto* value = stringMember(*object, "value")) {
    request.value = std::string(*value);
  }
  return request;
}

}  // namespace quendrix::keychain
