#include "supervisor/output_scanner.h"

#include "text/url.h"

namespace quendrix::supervisor {

namespace {

constexpr std::string_view addressStart = "http://127.0.0.1:";

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isLowerHex(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f');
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
  // The chunk is searched as it stands. The pattern is ASCII, and no ASCII byte belongs to an
  // invalid UTF-8 sequence, so decoding the chunk first could never change the match.
  const std::string_view text(reinterpret_cast<const char*>(chunk.data()), chunk.size());
  const auto match = findEngineAddress(text);
  if (!match) {
    return std::nullopt;
  }
  auto parsed = text::parseUri(*match);
  if (!parsed) {
    return std::nullopt;
  }
  // Set before the address leaves this thread, so no later chunk can yield a second one.
  found_ = true;
  return boost::urls::url(*parsed);
}

}  // namespace quendrix::supervisor
