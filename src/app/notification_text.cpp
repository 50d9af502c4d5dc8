#include "app/notification_text.h"

#include "text/utf8.h"

namespace quendrix::app {

namespace {

// The length of the UTF-8 sequence that starts at `text`, or 0 when none does.
std::size_t sequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (length > text.size() || !text::isValidUtf8(text.substr(0, length))) {
    return 0;
  }
  return length;
}

}  // namespace

std::string cutForNotification(std::string_view text, std::size_t limit) {
  std::string cut;
  std::size_t characters = 0;
  while (!text.empty()) {
    if (characters == limit) {
      // The last character gives way to the ellipsis.
      std::size_t last = cut.size();
      while (last > 0 && (static_cast<unsigned char>(cut[last - 1]) & 0xC0) == 0x80) {
        --last;
      }
      cut.resize(last > 0 ? last - 1 : 0);
      return cut + "\u2026";
    }
    const std::size_t length = sequenceLength(text);
    cut += length ? text.substr(0, length) : "\uFFFD";
    text.remove_prefix(length ? length : 1);
    ++characters;
  }
  return cut;
}

}  // namespace quendrix::app
