#pragma once

// What every fuzz target shares: how an input is cut into a header and chunks, and how a broken
// invariant ends the run so that libFuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

namespace quendrix::fuzz {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void require(bool holds, const char* what) {
  if (!holds) {
    fail(what);
  }
}

inline std::string_view text(std::span<const std::byte> bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A chunked input: byte 0 holds the target's flags, byte 1 the number of cuts (taken modulo 9),
// then two bytes (little-endian) per cut give the length of each chunk but the last; the rest
// of the input is the stream. A length past what remains is taken modulo the rest plus one, so
// every input can be used. Empty chunks are left out: a reader only ever delivers an empty
// chunk at end of file.
struct ChunkedInput {
  std::uint8_t flags = 0;
  std::span<const std::byte> stream;
  std::vector<std::span<const std::byte>> chunks;
};

inline ChunkedInput splitIntoChunks(const std::uint8_t* data, std::size_t size) {
  ChunkedInput input;
  std::span<const std::byte> rest = std::as_bytes(std::span(data, size));
  if (rest.empty()) {
    return input;
  }
  input.flags = std::to_integer<std::uint8_t>(rest[0]);
  rest = rest.subspan(1);
  std::size_t cuts = 0;
  if (!rest.empty()) {
    cuts = std::to_integer<std::size_t>(rest[0]) % 9;
    rest = rest.subspan(1);
  }
  std::vector<std::size_t> lengths;
  for (std::size_t i = 0; i < cuts && rest.size() >= 2; ++i) {
    lengths.push_back(std::to_integer<std::size_t>(rest[0]) |
                      (std::to_integer<std::size_t>(rest[1]) << 8));
    rest = rest.subspan(2);
  }
  input.stream = rest;
  for (const std::size_t wanted : lengths) {
    const std::size_t length = wanted % (rest.size() + 1);
    if (length > 0) {
      input.chunks.push_back(rest.first(length));
    }
    rest = rest.subspan(length);
  }
  if (!rest.empty()) {
    input.chunks.push_back(rest);
  }
  return input;
}

// Whether the bytes are UTF-8 as the standard defines it, decoded code point by code point:
// no overlong form, no surrogate, nothing past U+10FFFF, no cut sequence.
inline bool isUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t more = 0;
    char32_t point = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      more = 1;
      point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      more = 2;
      point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      more = 3;
      point = lead & 0x07;
    } else {
      return false;
    }
    if (bytes.size() - i <= more) {
      return false;
    }
    for (std::size_t k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      point = (point << 6) | (next & 0x3F);
    }
    constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (point < least[more] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return false;
    }
    i += more + 1;
  }
  return true;
}

// Splits at every separator; n separators give n + 1 parts.
inline std::vector<std::string_view> splitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(separator, from);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(from));
      return parts;
    }
    parts.push_back(text.substr(from, at - from));
    from = at + 1;
  }
}

}  // namespace quendrix::fuzz
