#include "supervisor/engine_diagnostics.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "supervisor/output_scanner.h"
#include "text/utf8.h"

namespace quendrix::supervisor {

namespace {

constexpr std::string_view hidden = "(token)";
// The fewest consecutive characters of the token that a line may never show.
constexpr std::size_t exposedRun = 8;

// The text with every engine address's fragment, and every stretch of the token, replaced by
// "(token)": each stretch of the line in which every `exposedRun` consecutive characters are
// consecutive characters of the token too.
std::string hideToken(std::string_view text, std::string_view token) {
  std::vector<bool> covered(text.size(), false);
  const auto cover = [&](std::size_t from, std::size_t to) {
    std::fill(covered.begin() + static_cast<std::ptrdiff_t>(from),
              covered.begin() + static_cast<std::ptrdiff_t>(to), true);
  };
  for (std::size_t from = 0; from < text.size();) {
    const auto address = findAddressShape(text.substr(from));
    if (!address) {
      break;
    }
    const auto start = static_cast<std::size_t>(address->data() - text.data());
    cover(start + address->find('#') + 1, start + address->size());
    from = start + address->size();
  }
  if (!token.empty()) {
    const std::size_t run = std::min(exposedRun, token.size());
    for (std::size_t at = 0; at + run <= text.size(); ++at) {
      if (token.find(text.substr(at, run)) != std::string_view::npos) {
        cover(at, at + run);
      }
    }
  }
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!covered[at]) {
      out += text[at];
    } else if (at == 0 || !covered[at - 1]) {
      out += hidden;
    }
  }
  return out;
}

// Printable on a terminal and valid in the journal: C0 and C1 control characters become
// spaces, and the bytes of a line that is not UTF-8 above ASCII become "?" (so a lone C1 byte
// never reaches a terminal that reads it as a control either).
std::string harmless(std::string_view text) {
  const bool valid = text::isValidUtf8(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) {
      out += ' ';
    } else if (byte >= 0x80 && !valid) {
      out += '?';
    } else if (byte == 0xC2 && at + 1 < text.size() &&
               static_cast<unsigned char>(text[at + 1]) <= 0x9F) {
      // U+0080 to U+009F: in a valid line, the continuation byte follows.
      out += ' ';
      ++at;
    } else {
      out += text[at];
    }
  }
  return out;
}

}  // namespace

std::string leftOutLine(std::size_t count) {
  return count == 1 ? std::string("1 line left out") : std::to_string(count) + " lines left out";
}

std::string sanitizeLine(std::string_view line, std::string_view token, std::size_t limit) {
  return std::string(text::cutUtf8(harmless(hideToken(line, token)), limit));
}

bool LineRate::admit(Clock::time_point now) {
  if (!minuteStart_ || now - *minuteStart_ >= std::chrono::minutes(1)) {
    minuteStart_ = now;
    inMinute_ = 0;
  }
  if (inMinute_ < perMinute_) {
    ++inMinute_;
    return true;
  }
  ++leftOut_;
  return false;
}

std::size_t LineRate::takeLeftOut(Clock::time_point now, bool end) {
  if (!end && minuteStart_ && now - *minuteStart_ < std::chrono::minutes(1)) {
    return 0;
  }
  return std::exchange(leftOut_, 0);
}

void admitDiagnostic(LineRate& rate, Diagnostic item, LineRate::Clock::time_point now,
                     const std::function<void(std::string)>& write) {
  rate.leftOut(item.leftOut);
  if (const std::size_t leftOut = rate.takeLeftOut(now)) {
    write(leftOutLine(leftOut));
  }
  if (item.line && rate.admit(now)) {
    write(std::move(*item.line));
  }
}

void DiagnosticLines::line(std::string_view text, Clock::time_point now,
                           const std::function<void(Diagnostic)>& keep) {
  if (!text.empty() && text.back() == '\r') {
    text.remove_suffix(1);
  }
  if (text.find_first_not_of(" \t") == std::string_view::npos) {
    return;
  }
  Diagnostic item;
  item.leftOut = rate_.takeLeftOut(now);
  if (rate_.admit(now)) {
    item.line = std::string(text.substr(0, heldLimit));
  }
  if (item.leftOut > 0 || item.line) {
    keep(std::move(item));
  }
}

void DiagnosticLines::feed(std::span<const std::byte> chunk, Clock::time_point now,
                           const std::function<void(Diagnostic)>& keep) {
  if (chunk.empty()) {
    if (!pending_.empty()) {
      line(pending_, now, keep);
      pending_.clear();
    }
    if (const std::size_t leftOut = rate_.takeLeftOut(now, true)) {
      keep(Diagnostic{leftOut, std::nullopt});
    }
    return;
  }
  std::string_view text(reinterpret_cast<const char*>(chunk.data()), chunk.size());
  for (std::size_t lineEnd; (lineEnd = text.find('\n')) != std::string_view::npos;) {
    if (pending_.empty()) {
      line(text.substr(0, lineEnd), now, keep);
    } else {
      pending_.append(text.substr(0, std::min(lineEnd, heldLimit - pending_.size())));
      line(pending_, now, keep);
      pending_.clear();
    }
    text.remove_prefix(lineEnd + 1);
  }
  // Enough of the unfinished line to hold it at the limit later, and no more.
  if (pending_.size() < heldLimit) {
    pending_.append(text.substr(0, std::min(text.size(), heldLimit - pending_.size())));
  }
}

}  // namespace quendrix::supervisor
