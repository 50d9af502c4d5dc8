/*
 * Checks how LANGUAGE and the locale become an ordered list of spelling languages, with en_US when
 * neither yields one.
 */
#include "app/spelling.h"

#include <gtest/gtest.h>

namespace quendrix::app {
namespace {

// LANGUAGE comes first and the locale after it, without repeats: "fr_FR::fr_FR" with en_GB gives
// fr_FR, en_GB. The encoding and the modifier are dropped.
TEST(Spelling, LanguagesComeFromTheLocaleInOrder) {
  struct Case {
    const char* language;
    const char* lang;
    std::vector<std::string> expected;
  } cases[] = {
      {"", "en_US.UTF-8", {"en_US"}},
      {"", "de_DE.UTF-8@euro", {"de_DE"}},
      {"de_DE:fr_FR:en", "de_DE.UTF-8", {"de_DE", "fr_FR", "en"}},
      {"fr_FR::fr_FR", "en_GB.UTF-8", {"fr_FR", "en_GB"}},
      {"de_DE", "C", {"en_US"}},  // the C locale ignores LANGUAGE
      {"", "C.UTF-8", {"en_US"}},
      {"", "", {"en_US"}},
      {"", "POSIX", {"en_US"}},
      {"../../etc:x y", "en_US.UTF-8", {"en_US"}},  // not a language
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spellingLanguages(c.language, c.lang), c.expected) << c.language << " / " << c.lang;
  }
}

}  // namespace
}  // namespace quendrix::app
