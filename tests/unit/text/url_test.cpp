#include "text/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quendrix::text {
namespace {

// The host of a parse, "" for a parse without an authority, nothing for no parse.
std::optional<std::string> hostOf(const std::optional<boost::urls::url_view>& url) {
  if (!url) {
    return std::nullopt;
  }
  return url->has_authority() ? std::string(url->encoded_host()) : "";
}

TEST(StrictUrl, AnAuthorityEndsOnlyAtSlashQueryFragmentOrTheEnd) {
  struct Case {
    std::string_view text;
    std::optional<std::string> reference;
    std::optional<std::string> absolute;
  };
  const Case cases[] = {
      {"http://127.0.0.1:80/#ab", "127.0.0.1", "127.0.0.1"},
      {"http://127.0.0.1", "127.0.0.1", "127.0.0.1"},
      {"http://127.0.0.1?x=1", "127.0.0.1", "127.0.0.1"},
      {"http://127.0.0.1#ab", "127.0.0.1", "127.0.0.1"},
      {"quendrix://open?#", "open", "open"},
      {"http://127.0.0.1.example.com/", std::nullopt, std::nullopt},
      {"http://127.0.0.1.example.com:80/#ab", std::nullopt, std::nullopt},
      {"quendrix://1.2.3.4open", std::nullopt, std::nullopt},
      {"//127.0.0.1.example.com/", std::nullopt, std::nullopt},
      {"mailto:someone@example.com", "", ""},
      {"//example.com/x", "example.com", std::nullopt},
      {"/just/a/path", "", std::nullopt},
      {"not a url", std::nullopt, std::nullopt},
      {"http://example.com/a|b", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hostOf(parseUriReference(c.text)), c.reference) << c.text;
    EXPECT_EQ(hostOf(parseUri(c.text)), c.absolute) << c.text;
  }
}

}  // namespace
}  // namespace quendrix::text
