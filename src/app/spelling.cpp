#include "app/spelling.h"

#include <algorithm>

namespace quendrix::app {

namespace {

// "de_DE" from "de_DE.UTF-8@euro"; nothing for the C locale or what is not a language tag.
std::string languageOf(std::string_view name) {
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX" || name.size() > 16) {
    return {};
  }
  const bool plain = std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
  });
  return plain ? std::string(name) : std::string();
}

}  // namespace

std::vector<std::string> spellingLanguages(std::string_view language, std::string_view lang) {
  std::vector<std::string> languages;
  const auto add = [&](std::string_view name) {
    std::string found = languageOf(name);
    if (!found.empty() && std::ranges::find(languages, found) == languages.end()) {
      languages.push_back(std::move(found));
    }
  };
  // LANGUAGE counts only where a locale is set: the C locale ignores it.
  if (!languageOf(lang).empty()) {
    for (std::size_t start = 0; start <= language.size();) {
      const std::size_t end = std::min(language.find(':', start), language.size());
      add(language.substr(start, end - start));
      start = end + 1;
    }
  }
  add(lang);
  if (languages.empty()) {
    languages.emplace_back("en_US");
  }
  return languages;
}

}  // namespace quendrix::app
