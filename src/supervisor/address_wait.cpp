/*
 * Finds lines of engine output that resemble a web address but give none the scanner accepts, and
 * turns them into log quotes without their fragments. Chunks go through feed, which rebuilds lines
 * across chunk borders, keeps the latest match and passes it to quotedLine; noAddressMessage puts
 * such a quote into the log text.
 */
#include "supervisor/address_wait.h"

#include <algorithm>

#include "supervisor/engine_diagnostics.h"
#include "supervisor/output_scanner.h"

namespace quendrix::supervisor {

namespace {

constexpr std::string_view schemeEnd = "://";

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool endsWithWord(std::string_view text, std::string_view word) {
  // Only the text is lowered, so `word` must be given in lower case.
  return text.size() >= word.size() &&
         std::equal(word.begin(), word.end(), text.end() - static_cast<std::ptrdiff_t>(word.size()),
                    [](char w, char t) { return w == lower(t); });
}

// Where the "://" of the next web address at or after `from` stands.
std::size_t nextWebAddress(std::string_view text, std::size_t from) {
  for (std::size_t at = text.find(schemeEnd, from); at != std::string_view::npos;
       at = text.find(schemeEnd, at + 1)) {
    const std::string_view before = text.substr(0, at);
    if (endsWithWord(before, "http") || endsWithWord(before, "https")) {
      return at;
    }
  }
  return std::string_view::npos;
}

bool endsAddress(char c) {
  // As a signed char, a byte of 0x80 or more would be negative and pass for a control character,
  // ending the address inside UTF-8 text.
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>';
}

}  // namespace

bool looksLikeAddress(std::string_view line) {
  return nextWebAddress(line, 0) != std::string_view::npos;
}

namespace {

// A line that holds the address itself is not quoted: the scanner takes the address from it.
bool worthQuoting(std::string_view line) {
  return looksLikeAddress(line) && !findEngineAddress(line);
}

}  // namespace

std::string quotedLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  // The token goes before the cut, so that no part of one is left behind by it.
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = nextWebAddress(line, from)) != std::string_view::npos;) {
    std::size_t end = at + schemeEnd.size();
    while (end < line.size() && !endsAddress(line[end])) {
      ++end;
    }
    const std::size_t fragment = line.find('#', at);
    if (fragment < end - 1) {
      out += line.substr(from, fragment + 1 - from);
      out += "(token)";
    } else {
      out += line.substr(from, end - from);
    }
    from = end;
  }
  out += line.substr(from);
  return sanitizeLine(out, {});
}

std::string noAddressMessage(std::optional<std::string_view> quote) {
  std::string message =
      "the engine has printed no address in " + std::to_string(addressWaitLimit.count()) + " s";
  if (!quote) {
    return message + ", nor any line that looked like one";
  }
  message += "; the last line that looked like one: ";
  message += *quote;
  return message;
}

std::optional<std::string> AddressLikeLines::feed(std::span<const std::byte> chunk) {
  // Once the limit is reached, later chunks are not even buffered.
  if (given_ >= quoteLimit) {
    return std::nullopt;
  }
  std::string_view text(reinterpret_cast<const char*>(chunk.data()), chunk.size());
  std::string latest;
  bool found = false;
  while (true) {
    const std::size_t lineEnd = text.find('\n');
    const std::string_view piece = text.substr(0, lineEnd);
    // What exceeds the room is dropped, but the search for the line end goes on, so the next line
    // starts cleanly.
    const std::size_t room =
        DiagnosticLines::heldLimit - std::min(line_.size(), DiagnosticLines::heldLimit);
    line_.append(piece.substr(0, std::min(piece.size(), room)));
    if (lineEnd == std::string_view::npos) {
      break;
    }
    if (worthQuoting(line_)) {
      latest.assign(line_);
      found = true;
    }
    line_.clear();
    text.remove_prefix(lineEnd + 1);
  }
  // The unfinished line stays in line_ and is judged again, longer, with the next chunk; each
  // differing quote it gives counts towards the limit.
  if (worthQuoting(line_)) {
    latest.assign(line_);
    found = true;
  }
  if (!found) {
    return std::nullopt;
  }
  std::string quote = quotedLine(latest);
  // Compared with the previous quote alone: lines A, B, A in separate chunks give three quotes.
  if (quote == quoted_) {
    return std::nullopt;
  }
  quoted_ = quote;
  ++given_;
  return quote;
}

}  // namespace quendrix::supervisor
