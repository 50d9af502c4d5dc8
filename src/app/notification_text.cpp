#include "app/notification_text.h"

#include "text/markup.h"
#include "text/utf8.h"

namespace quendrix::app {

namespace {

// Whether the one UTF-8 character is a control character or one that changes the text's
// direction.
bool hidden(std::string_view character) {
  const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(character[index]); };
  if (character.size() == 1) {
    return byte(0) < 0x20 || byte(0) == 0x7F;
  }
  if (character.size() == 2) {
    // U+0080 to U+009F, and U+061C, the Arabic letter mark
    return (byte(0) == 0xC2 && byte(1) < 0xA0) || (byte(0) == 0xD8 && byte(1) == 0x9C);
  }
  if (character.size() == 3 && byte(0) == 0xE2 && byte(1) == 0x80) {
    return byte(2) >= 0xAA && byte(2) <= 0xAE;  // U+202A to U+202E
  }
  if (character.size() == 3 && byte(0) == 0xE2 && byte(1) == 0x81) {
    return byte(2) >= 0xA6 && byte(2) <= 0xA9;  // U+2066 to U+2069
  }
  return false;
}

}  // namespace

std::string plainNotificationText(std::string_view text, std::size_t limit, bool keepLineFeeds) {
  std::string plain;
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t length = text::characterLength(rest);
    const std::string_view character = rest.substr(0, length ? length : 1);
    rest.remove_prefix(character.size());
    if (!length) {
      plain += "\uFFFD";
    } else if (character == "\n" && keepLineFeeds) {
      plain += '\n';
    } else if (character == "\n" || character == "\r" || character == "\t") {
      plain += ' ';
    } else if (!hidden(character)) {
      plain += character;
    }
  }
  return cutForNotification(plain, limit);
}

std::string notificationBody(std::string_view plain, std::optional<bool> serverReadsMarkup) {
  if (!serverReadsMarkup.value_or(true)) {
    return std::string(plain);
  }
  return text::escapeMarkup(plain);
}

std::string cutForNotification(std::string_view text, std::size_t limit) {
  std::string cut;
  std::size_t characters = 0;
  std::size_t lastStart = 0;
  while (!text.empty()) {
    if (characters == limit) {
      // The last character gives way to the ellipsis.
      cut.resize(lastStart);
      return cut + "\u2026";
    }
    const std::size_t length = text::characterLength(text);
    lastStart = cut.size();
    cut += length ? text.substr(0, length) : "\uFFFD";
    text.remove_prefix(length ? length : 1);
    ++characters;
  }
  return cut;
}

}  // namespace quendrix::app
