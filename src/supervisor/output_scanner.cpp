#include "supervisor/output_scanner.h"

#include <cstdint>
#include <string>

#include <boost/url/parse.hpp>

namespace quendrix::supervisor {

namespace {

constexpr std::string_view addressStart = "http://127.0.0.1:";
constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isLowerHex(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f');
}

// UTF-8 with every maximal invalid subpart replaced by one U+FFFD. A byte that breaks a
// sequence is not swallowed: it starts the next one, so ASCII text always survives.
std::string decodeUtf8(std::span<const std::byte> bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    if (lead < 0x80) {
      text += static_cast<char>(lead);
      ++i;
      continue;
    }
    std::size_t needed = 0;
    std::uint8_t lower = 0x80;
    std::uint8_t upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      lower = lead == 0xE0 ? 0xA0 : 0x80;
      upper = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      lower = lead == 0xF0 ? 0x90 : 0x80;
      upper = lead == 0xF4 ? 0x8F : 0xBF;
    }
    std::size_t end = i + 1;
    std::size_t seen = 0;
    while (seen < needed && end < bytes.size()) {
      const auto next = static_cast<std::uint8_t>(bytes[end]);
      if (next < lower || next > upper) {
        break;
      }
      lower = 0x80;
      upper = 0xBF;
      ++end;
      ++seen;
    }
    if (needed > 0 && seen == needed) {
      for (std::size_t k = i; k < end; ++k) {
        text += static_cast<char>(bytes[k]);
      }
    } else {
      text += replacement;
    }
    i = end;
  }
  return text;
}

}  // namespace

std::optional<std::string_view> findEngineAddress(std::string_view text) {
  // "h" occurs once in the pattern, at its start, and in none of its repeated classes, so no
  // match can begin inside a failed attempt: the search goes on where the attempt failed.
  std::size_t from = 0;
  while (true) {
    const std::size_t start = text.find(addressStart, from);
    if (start == std::string_view::npos) {
      return std::nullopt;
    }
    std::size_t at = start + addressStart.size();
    const std::size_t portStart = at;
    while (at < text.size() && isDigit(text[at])) {
      ++at;
    }
    if (at == portStart) {
      from = at;
      continue;
    }
    if (at >= text.size() || text[at] != '/') {
      from = at;
      continue;
    }
    ++at;
    if (at >= text.size() || text[at] != '#') {
      from = at;
      continue;
    }
    ++at;
    const std::size_t tokenStart = at;
    while (at < text.size() && isLowerHex(text[at])) {
      ++at;
    }
    if (at == tokenStart) {
      from = at;
      continue;
    }
    return text.substr(start, at - start);
  }
}

std::optional<boost::urls::url> OutputScanner::scan(std::span<const std::byte> chunk) {
  if (found_ || chunk.empty()) {
    return std::nullopt;
  }
  const std::string text = decodeUtf8(chunk);
  const auto match = findEngineAddress(text);
  if (!match) {
    return std::nullopt;
  }
  auto parsed = boost::urls::parse_uri(*match);
  if (!parsed) {
    return std::nullopt;
  }
  // Set before the address leaves this thread, so no later chunk can yield a second one.
  found_ = true;
  return boost::urls::url(*parsed);
}

}  // namespace quendrix::supervisor
