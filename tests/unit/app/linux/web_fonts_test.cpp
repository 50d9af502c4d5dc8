/*
 * Checks the fontconfig file that gives web pages the interface font under the name system-ui.
 * `webFontConfig` works out folder, path and text, or nothing when no sound file can be made;
 * `prepareWebFonts` then writes the file, shares its folder and sets FONTCONFIG_FILE through a
 * fake that records each step. The order matters: the variable must not name a file that is not
 * yet written or that the web processes cannot see.
 */
#include "app/linux/web_fonts.h"

#include <gtest/gtest.h>

#include "tests/support/fake_shell_log.h"
#include "tests/support/fake_web_process_setup.h"

namespace quendrix::app {
namespace {

TEST(WebFonts, TheFileTakesInTheUsersConfigurationWholeAndAddsOneAlias) {
  const auto config = webFontConfig("/run/user/1000", "/etc/fonts/fonts.conf", "Cantarell");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->folder, "/run/user/1000/quendrix/fontconfig");
  EXPECT_EQ(config->file, "/run/user/1000/quendrix/fontconfig/fonts.conf");
  // Compared whole, since the user's own configuration must be included ahead of the alias and
  // nothing else may slip in.
  EXPECT_EQ(config->text,
            "<?xml version=\"1.0\"?>\n"
            "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
            "<fontconfig>\n"
            "  <include>/etc/fonts/fonts.conf</include>\n"
            "  <alias binding=\"same\">\n"
            "    <family>system-ui</family>\n"
            "    <prefer><family>Cantarell</family></prefer>\n"
            "  </alias>\n"
            "</fontconfig>\n");
}

TEST(WebFonts, NamesAndPathsAreEscapedForXml) {
  // Each input carries characters that XML reserves. They are escaped inside the text only: the
  // folder checked at the end keeps its plain "&", because it is a path for the file system and
  // not markup.
  const auto config =
      webFontConfig("/tmp/a&b", "/home/u/<my> \"fonts\" & 'more'.conf", "Fira & <Sans>");
  ASSERT_TRUE(config);
  EXPECT_NE(
      config->text.find("<include>/home/u/&lt;my&gt; &quot;fonts&quot; &amp; &#39;more&#39;.conf"
                        "</include>"),
      std::string::npos);
  EXPECT_NE(config->text.find("<prefer><family>Fira &amp; &lt;Sans&gt;</family></prefer>"),
            std::string::npos);
  EXPECT_EQ(config->folder, "/tmp/a&b/quendrix/fontconfig");
}

TEST(WebFonts, NoAliasWhereNoneCanBeMade) {
  // Each row is a configuration path and a family. The last two name the very file that would be
  // written, so including it would make it include itself; the "/./" row shows that the paths are
  // compared by meaning and not letter by letter.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/etc/fonts/fonts.conf", ""},
      {"/etc/fonts/fonts.conf", "system-ui"},
      {"/etc/fonts/fonts.conf", "System-UI"},  // fontconfig ignores case
      {"/etc/fonts/fonts.conf", "Bad\nName"},  // no control characters in XML
      {"/etc/fonts/fonts.conf", "caf\xe9"},    // not UTF-8
      {"fonts.conf", "Cantarell"},             // not a path fontconfig resolves alike
      {"/etc/fonts/\xff.conf", "Cantarell"},   // not UTF-8
      {"/run/user/1000/quendrix/fontconfig/fonts.conf", "Cantarell"},  // itself: a loop
      {"/run/user/1000/quendrix/./fontconfig/fonts.conf", "Cantarell"},
  };
  for (const auto& [configuration, family] : cases) {
    EXPECT_EQ(webFontConfig("/run/user/1000", configuration, family), std::nullopt)
        << configuration << " / " << family;
  }
}

TEST(WebFonts, TheFileIsWrittenAndSharedBeforeTheWebProcessesAreToldToLoadIt) {
  testing::FakeShellLog log;
  FakeWebProcessSetup setup;
  setup.family = "DejaVu Sans";
  setup.configuration = "/etc/fonts/fonts.conf";
  prepareWebFonts(setup, log);
  const std::string file = "/run/user/1000/quendrix/fontconfig/fonts.conf";
  // The folder is shared and not just the file, and the variable comes last.
  EXPECT_EQ(setup.steps,
            (std::vector<std::string>{"write " + file, "share /run/user/1000/quendrix/fontconfig",
                                      "set FONTCONFIG_FILE"}));
  EXPECT_EQ(setup.environment.at("FONTCONFIG_FILE"), file);
  EXPECT_NE(setup.files.at(file).find("<family>DejaVu Sans</family>"), std::string::npos);
}

TEST(WebFonts, NothingChangesWhenAStepFails) {
  testing::FakeShellLog log;
  FakeWebProcessSetup noFamily;
  noFamily.configuration = "/etc/fonts/fonts.conf";
  prepareWebFonts(noFamily, log);
  // Without a family there is nothing to alias, so not even a write is tried.
  EXPECT_TRUE(noFamily.steps.empty());

  FakeWebProcessSetup noConfiguration;
  noConfiguration.family = "Cantarell";
  prepareWebFonts(noConfiguration, log);
  EXPECT_TRUE(noConfiguration.steps.empty());

  FakeWebProcessSetup readOnly;
  readOnly.family = "Cantarell";
  readOnly.configuration = "/etc/fonts/fonts.conf";
  // The write is refused, so the later steps must not happen: a variable pointing at a missing
  // file would cost the pages the user's configuration too.
  readOnly.writable = false;
  prepareWebFonts(readOnly, log);
  EXPECT_TRUE(readOnly.environment.empty());
  EXPECT_TRUE(readOnly.shared.empty());
  // All three attempts share this log, so the single line also shows that a missing family or
  // configuration passes in silence.
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"shell: the pages go without the interface font: refused "
                                      "/run/user/1000/quendrix/fontconfig"}));
}

}  // namespace
}  // namespace quendrix::app
