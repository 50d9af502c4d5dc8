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

// A port the web engine can connect to, 1 to 65535, written as a number is: without a leading
// zero, since the address is kept and compared as written and a page's own address never has
// one.
bool isPort(std::string_view digits) {
  if (digits.empty() || digits.size() > 5 || digits.front() == '0') {
    return false;
  }
  unsigned value = 0;
  for (const char c : digits) {
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= 65535;
}

// The leftmost match of the pattern whose port passes `takes`.
template <typename PortCheck>
std::optional<std::string_view> findAddress(std::string_view text, PortCheck takes) {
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
    if (at == portStart || !takes(text.substr(portStart, at - portStart))) {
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

}  // namespace

std::optional<std::string_view> findEngineAddress(std::string_view text) {
  return findAddress(text, isPort);
}

std::optional<std::string_view> findAddressShape(std::string_view text) {
  return findAddress(text, [](std::string_view) { return true; });
}

std::optional<boost::urls::url> OutputScanner::take(std::string_view match) {
  auto parsed = text::parseUri(match);
  if (!parsed) {
    return std::nullopt;
  }
  // Set before the address leaves this thread, so no later chunk can yield a second one.
  found_ = true;
  boost::urls::url address(*parsed);  // before the carry it views goes
  std::string().swap(carry_);
  return address;
}

std::optional<boost::urls::url> OutputScanner::scan(std::span<const std::byte> chunk) {
  if (found_) {
    return std::nullopt;
  }
  if (chunk.empty()) {
    // The end of the output: a match held back for its token ends here.
    auto match = findEngineAddress(carry_);
    auto address = match ? take(*match) : std::nullopt;
    carry_.clear();
    return address;
  }
  // Searched as bytes. The pattern is ASCII, and no ASCII byte belongs to an invalid UTF-8
  // sequence, so decoding first could never change the match; it holds no line end either, so
  // only the last line can go on in the next read.
  carry_.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
  const std::string_view text = carry_;
  if (const auto match = findEngineAddress(text)) {
    const std::size_t start = static_cast<std::size_t>(match->data() - text.data());
    if (start + match->size() < text.size()) {
      return take(*match);
    }
    carry_.erase(0, start);  // the token may go on in the next read
  } else if (const std::size_t lineEnd = text.rfind('\n'); lineEnd != std::string_view::npos) {
    carry_.erase(0, lineEnd + 1);
  }
  if (carry_.size() > carryLimit) {
    carry_.erase(0, carry_.size() - carryLimit);
  }
  return std::nullopt;
}

}  // namespace quendrix::supervisor
