#include "supervisor/engine_diagnostics.h"

#include "supervisor/output_scanner.h"
#include "text/utf8.h"

namespace quendrix::supervisor {

namespace {

constexpr std::string_view hidden = "(token)";

// Printable on a terminal and valid in the journal: control characters become spaces, and the
// bytes of a line that is not UTF-8 above ASCII become "?".
std::string harmless(std::string_view text) {
  const bool valid = text::isValidUtf8(text);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += ' ';
    } else if (byte >= 0x80 && !valid) {
      out += '?';
    } else {
      out += c;
    }
  }
  return out;
}

// The cut must not split a character: it moves back to the start of the one it would cut.
std::string_view cut(std::string_view text) {
  if (text.size() <= DiagnosticLines::lineLimit) {
    return text;
  }
  std::size_t end = DiagnosticLines::lineLimit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
    --end;
  }
  return text.substr(0, end);
}

}  // namespace

std::string keptLine(std::string_view text) {
  return harmless(cut(text));
}

std::optional<std::string> DiagnosticLines::line(std::string_view text, Clock::time_point now) {
  if (!text.empty() && text.back() == '\r') {
    text.remove_suffix(1);
  }
  if (text.find_first_not_of(" \t") == std::string_view::npos) {
    return std::nullopt;
  }
  if (!windowStart_ || now - *windowStart_ >= std::chrono::minutes(1)) {
    windowStart_ = now;
    inWindow_ = 0;
  }
  ++inWindow_;
  if (inWindow_ > perMinute_ + 1) {
    return std::nullopt;
  }
  if (inWindow_ == perMinute_ + 1) {
    return std::string(leftOutNote);
  }
  return keptLine(text);
}

void DiagnosticLines::feed(std::span<const std::byte> chunk, Clock::time_point now,
                           const std::function<void(std::string)>& keep) {
  const auto emit = [&](std::string_view text) {
    if (auto kept = line(text, now)) {
      keep(std::move(*kept));
    }
  };
  if (chunk.empty()) {
    if (!pending_.empty()) {
      emit(pending_);
      pending_.clear();
    }
    return;
  }
  std::string_view text(reinterpret_cast<const char*>(chunk.data()), chunk.size());
  for (std::size_t lineEnd; (lineEnd = text.find('\n')) != std::string_view::npos;) {
    if (pending_.empty()) {
      emit(text.substr(0, lineEnd));
    } else {
      pending_.append(text.substr(0, std::min(lineEnd, lineLimit + 1 - pending_.size())));
      emit(pending_);
      pending_.clear();
    }
    text.remove_prefix(lineEnd + 1);
  }
  // Enough of the unfinished line to cut it at the limit later, and no more.
  if (pending_.size() <= lineLimit) {
    pending_.append(text.substr(0, std::min(text.size(), lineLimit + 1 - pending_.size())));
  }
}

std::string withoutToken(std::string_view text, std::string_view token) {
  std::string out;
  for (std::string_view rest = text; !rest.empty();) {
    const auto address = findAddressShape(rest);
    if (!address) {
      out += rest;
      break;
    }
    const std::size_t start = static_cast<std::size_t>(address->data() - rest.data());
    const std::size_t fragment = address->find('#') + 1;
    out += rest.substr(0, start + fragment);
    out += hidden;
    rest.remove_prefix(start + address->size());
  }
  if (token.empty()) {
    return out;
  }
  for (std::size_t at = 0; (at = out.find(token, at)) != std::string::npos;) {
    out.replace(at, token.size(), hidden);
    at += hidden.size();
  }
  return out;
}

}  // namespace quendrix::supervisor
