#include "app/linux/web_fonts.h"

#include <algorithm>

#include "text/markup.h"
#include "text/utf8.h"

namespace quendrix::app {

namespace {

constexpr std::string_view cssSystemFamily = "system-ui";

// Text that XML holds as it is: valid UTF-8 without control characters.
bool fitsXml(std::string_view text) {
  return text::isValidUtf8(text) && std::none_of(text.begin(), text.end(), [](char c) {
           return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
         });
}

bool sameFamily(std::string_view family, std::string_view other) {
  return std::equal(family.begin(), family.end(), other.begin(), other.end(), [](char a, char b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(a) == lower(b);
  });
}

}  // namespace

std::optional<WebFontConfig> webFontConfig(const std::filesystem::path& runtimeFolder,
                                           const std::filesystem::path& userConfiguration,
                                           std::string_view interfaceFamily) {
  WebFontConfig config;
  config.folder = runtimeFolder / "quendrix" / "fontconfig";
  config.file = config.folder / "fonts.conf";
  const std::string include = userConfiguration.string();
  // fontconfig compares family names without regard to case.
  if (interfaceFamily.empty() || sameFamily(interfaceFamily, cssSystemFamily) ||
      !fitsXml(interfaceFamily) || !userConfiguration.is_absolute() || !fitsXml(include) ||
      userConfiguration.lexically_normal() == config.file.lexically_normal()) {
    return std::nullopt;
  }
  // The include is not optional: where it cannot be read, fontconfig falls back to its
  // built-in configuration, as it would for the user's own file. "same" gives the alias the
  // binding of the name the page asked for, so that it counts as that name.
  config.text =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
      "<fontconfig>\n"
      "  <include>" +
      text::escapeMarkup(include) +
      "</include>\n"
      "  <alias binding=\"same\">\n"
      "    <family>system-ui</family>\n"
      "    <prefer><family>" +
      text::escapeMarkup(interfaceFamily) +
      "</family></prefer>\n"
      "  </alias>\n"
      "</fontconfig>\n";
  return config;
}

void prepareWebFonts(platform::WebProcessSetup& setup, platform::ShellLog& log) {
  const std::optional<std::string> family = setup.interfaceFontFamily();
  const std::optional<std::filesystem::path> configuration = setup.fontConfiguration();
  if (!family || !configuration) {
    return;
  }
  const std::optional<WebFontConfig> config =
      webFontConfig(setup.runtimeFolder(), *configuration, *family);
  if (!config) {
    return;
  }
  if (const std::optional<std::string> failure = setup.replaceFile(config->file, config->text)) {
    log.shellFailure("the pages go without the interface font: " + *failure);
    return;
  }
  setup.shareWithWebProcesses(config->folder);
  setup.setEnvironment({{"FONTCONFIG_FILE", config->file.string()}});
}

}  // namespace quendrix::app
