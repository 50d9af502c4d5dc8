/*
 * Builds a PDF file name from a page title: one pass over the bytes cleans it, then it is cut to
 * the limit, replaced if empty and given its extension.
 */
#include "app/print_file_name.h"

#include "app/notification_text.h"

namespace quendrix::app {

namespace {

bool isSpaceOrControl(char c) {
  // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for controls
  // without this cast.
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7F;
}

bool endsWithPdf(std::string_view name) {
  if (name.size() < 4) {
    return false;
  }
  std::string extension(name.substr(name.size() - 4));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return extension == ".pdf";
}

}  // namespace

std::string printFileName(std::optional<std::string_view> title) {
  std::string cleaned;
  bool space = false;
  for (char c : title.value_or("")) {
    if (isSpaceOrControl(c)) {
      // Only remembered here and written before the next kept character, so trailing space never
      // reaches the name.
      space = !cleaned.empty();
      continue;
    }
    if (cleaned.empty() && c == '.') {
      continue;  // a hidden file, or one of the folder's own entries
    }
    if (space) {
      cleaned += ' ';
      space = false;
    }
    cleaned += c == '/' ? '-' : c;
  }
  std::string name = cutForNotification(cleaned, printFileNameLimit);
  if (name.empty()) {
    name = printFileFallback;
  }
  // A title ending in ".PDF" keeps its own spelling and gets no second extension.
  return endsWithPdf(name) ? name : name + ".pdf";
}

}  // namespace quendrix::app
