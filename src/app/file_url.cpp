/*
 * Turns a path into a file URL byte by byte, without regard to characters.
 */
#include "app/file_url.h"

namespace quendrix::app {

std::string fileURL(const std::filesystem::path& path) {
  constexpr char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char c : path.string()) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                       c == '~' || c == '/';
    if (plain) {
      url += c;
    } else {
      url += '%';
      // The high four bits pick the first digit, the low four the second: a space, 0x20, becomes
      // %20. The unsigned byte keeps both indexes within 0 to 15.
      url += hex[byte >> 4];
      url += hex[byte & 0xF];
    }
  }
  return url;
}

}  // namespace quendrix::app
