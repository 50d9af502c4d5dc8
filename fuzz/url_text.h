#pragma once

// Plain readings of URL text for the link and navigation targets, written apart from the code
// under test: the query items of a link, its host, and the host a browser would connect to.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"

namespace quendrix::fuzz {

inline int hexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// %XX becomes its byte; everything else, "+" included, stays as written.
inline std::string percentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// The query: after the first "?" that comes before any "#", up to the "#".
inline std::optional<std::string_view> queryOf(std::string_view link) {
  const std::size_t question = link.find_first_of("?#");
  if (question == std::string_view::npos || link[question] != '?') {
    return std::nullopt;
  }
  const std::string_view rest = link.substr(question + 1);
  return rest.substr(0, rest.find('#'));
}

// The value of the first item whose decoded name is `name`; nothing when it has no "=".
inline std::optional<std::string> firstItem(std::string_view link, std::string_view name) {
  const auto query = queryOf(link);
  if (!query) {
    return std::nullopt;
  }
  for (const std::string_view item : splitAt(*query, '&')) {
    const std::size_t equals = item.find('=');
    if (percentDecoded(item.substr(0, equals)) != name) {
      continue;
    }
    if (equals == std::string_view::npos) {
      return std::nullopt;
    }
    return percentDecoded(item.substr(equals + 1));
  }
  return std::nullopt;
}

// The host of "scheme://userinfo@host:port/...": after the last "@" of the authority, before
// the port.
inline std::optional<std::string_view> hostAfterSlashes(std::string_view afterScheme,
                                                        std::string_view ends) {
  if (!afterScheme.starts_with("//")) {
    return std::nullopt;
  }
  std::string_view authority = afterScheme.substr(2);
  authority = authority.substr(0, authority.find_first_of(ends));
  const std::size_t at = authority.rfind('@');
  std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  if (host.starts_with('[')) {
    return host.substr(0, host.find(']') + 1);
  }
  return host.substr(0, host.find(':'));
}

// The scheme: a letter, then letters, digits, "+", "-" or ".", ended by a ":" that comes before
// any "/", "?" or "#".
inline std::optional<std::string_view> schemeOf(std::string_view url) {
  const std::size_t colon = url.find_first_of(":/?#");
  if (colon == std::string_view::npos || url[colon] != ':' || colon == 0) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = url[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && !(i > 0 && other)) {
      return std::nullopt;
    }
  }
  return url.substr(0, colon);
}

// The host a browser connects to for a web address: tabs and line breaks are dropped anywhere,
// any run of "/" and "\" after the scheme leads to the authority, and "\" ends it like "/".
inline std::string browserHost(std::string_view url) {
  std::string cleaned;
  for (const char c : url) {
    if (c != '\t' && c != '\n' && c != '\r') {
      cleaned += c;
    }
  }
  const std::size_t colon = cleaned.find(':');
  if (colon == std::string::npos) {
    return {};
  }
  std::string_view rest = std::string_view(cleaned).substr(colon + 1);
  const std::size_t slashes = rest.find_first_not_of("/\\");
  if (slashes == std::string_view::npos) {
    return {};
  }
  const std::string afterScheme = "//" + std::string(rest.substr(slashes));
  return std::string(hostAfterSlashes(afterScheme, "/\\?#").value_or(""));
}

}  // namespace quendrix::fuzz
