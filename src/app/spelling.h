#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quendrix::app {

// The languages to check spelling in, from the locale's variables: LANGUAGE's list in its order
// (as in "de_DE:fr"), then LANG ("de_DE.UTF-8"), each without its encoding and modifier and
// once only. The C locale names no language; with none at all, English.
std::vector<std::string> spellingLanguages(std::string_view language, std::string_view lang);

}  // namespace quendrix::app
