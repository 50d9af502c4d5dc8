#include "text/utf8.h"

#include <cstdint>
#include <cstring>

namespace quendrix::text {

namespace {

constexpr std::uint64_t highBits = 0x8080808080808080ull;

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Whether no byte has its high bit set: whole words at a time, the last one overlapping.
bool isAscii(const unsigned char* bytes, std::size_t size) {
  if (size < 8) {
    unsigned char any = 0;
    for (std::size_t i = 0; i < size; ++i) {
      any |= bytes[i];
    }
    return any < 0x80;
  }
  std::uint64_t any = 0;
  std::uint64_t word;
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    std::memcpy(&word, bytes + i, sizeof word);
    any |= word;
  }
  std::memcpy(&word, bytes + size - 8, sizeof word);
  return ((any | word) & highBits) == 0;
}

}  // namespace

std::size_t characterLength(std::string_view text) {
  if (text.empty()) {
    return 0;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char lead = bytes[0];
  if (lead < 0x80) {
    return 1;
  }
  // The allowed range of the second byte depends on the lead byte; it rules out overlong
  // forms, surrogates and code points above U+10FFFF.
  std::size_t length;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) {
      low = 0xA0;
    }
    if (lead == 0xED) {
      high = 0x9F;
    }
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) {
      low = 0x90;
    }
    if (lead == 0xF4) {
      high = 0x8F;
    }
  } else {
    return 0;
  }
  if (text.size() < length) {
    return 0;
  }
  if (bytes[1] < low || bytes[1] > high) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (!isContinuation(bytes[i])) {
      return 0;
    }
  }
  return length;
}

bool isValidUtf8(std::string_view bytes) {
  const auto* cursor = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = cursor + bytes.size();
  // Request lines are almost always plain ASCII.
  if (isAscii(cursor, bytes.size())) {
    return true;
  }
  while (cursor < end) {
    // Most text is ASCII: skip it eight bytes at a time.
    if (end - cursor >= 8) {
      std::uint64_t word;
      std::memcpy(&word, cursor, sizeof word);
      if ((word & highBits) == 0) {
        cursor += 8;
        continue;
      }
    }
    const std::size_t length =
        characterLength(std::string_view(reinterpret_cast<const char*>(cursor), end - cursor));
    if (length == 0) {
      return false;
    }
    cursor += length;
  }
  return true;
}

std::string_view cutUtf8(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) {
    return text;
  }
  std::size_t end = limit;
  while (end > 0 && isContinuation(static_cast<unsigned char>(text[end]))) {
    --end;
  }
  return text.substr(0, end);
}

}  // namespace quendrix::text
