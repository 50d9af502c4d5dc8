// The window's appearance as the page asks for it, measured on the screen where the page is
// transparent; reloading from the keyboard; the web content running in its sandbox.

#include "tests/e2e/app/demo_app_test.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;
namespace json = boost::json;

class Appearance : public DemoAppTest {
 protected:
  // Below the overview's cards the page shows nothing of its own; the title bar above it has
  // no title.
  Rgb behindPage(const Image& image) const {
    return image.at(window.frame.x + 40, window.frame.bottom() - 40);
  }
  Rgb titleBar(const Image& image) const {
    return image.at(window.frame.x + window.frame.width / 2, window.frame.y + 24);
  }
  // Waits until both show the colour and the page has repainted; keeps that as `name`.
  Image waitForColour(Rgb colour, const std::string& name) {
    waitForScreen(
        [&](const Image& image) {
          return behindPage(image) == colour && titleBar(image) == colour;
        },
        30s);
    return settle(name);
  }
};

TEST_F(Appearance, ThePageSetsTheWindowColourAndCtrlRReloadsIt) {
  const Image start = waitForColour(darkBackground, "dark-at-start");
  EXPECT_EQ(behindPage(start), darkBackground) << describe(behindPage(start));
  EXPECT_EQ(titleBar(start), darkBackground) << describe(titleBar(start));

  // "auto" follows the system, which in this session prefers nothing: light.
  ASSERT_TRUE(page->activate("theme-auto"));
  ASSERT_TRUE(journal().waitFor("theme", {{"value", "auto"}}));
  const Image automatic = waitForColour(lightBackground, "auto");
  EXPECT_EQ(behindPage(automatic), lightBackground) << describe(behindPage(automatic));

  ASSERT_TRUE(page->activate("theme-dark"));
  ASSERT_TRUE(journal().waitFor("theme", {{"value", "dark"}}));
  const Image dark = waitForColour(darkBackground, "dark");
  EXPECT_EQ(behindPage(dark), darkBackground) << describe(behindPage(dark));
  EXPECT_EQ(titleBar(dark), darkBackground) << describe(titleBar(dark));
  EXPECT_TRUE(journal().waitFor("scheme-changed", {{"scheme", "dark"}}))
      << "the page's colour scheme did not follow the window";

  ASSERT_TRUE(page->activate("theme-light"));
  ASSERT_TRUE(journal().waitFor("theme", {{"value", "light"}}));
  const Image light = waitForColour(lightBackground, "light");
  EXPECT_EQ(behindPage(light), lightBackground) << describe(behindPage(light));
  EXPECT_EQ(titleBar(light), lightBackground) << describe(titleBar(light));
  EXPECT_TRUE(journal().waitFor("scheme-changed", {{"scheme", "light"}}));

  // The menu's Reload from the keyboard: the engine serves the page a second time, and the
  // window keeps the appearance the page chose.
  ASSERT_TRUE(keyboard().focus(window.id));
  ASSERT_TRUE(keyboard().press("ctrl+r"));
  EXPECT_TRUE(journal().waitFor("page-load", {{"count", 2}})) << journal().text();
  EXPECT_TRUE(waitForPageReady(2)) << journal().text();
  EXPECT_EQ(behindPage(capture("reloaded")), lightBackground);
  EXPECT_EQ(journal().find("page-load").size(), 2u);
}

TEST_F(Appearance, TheWebContentRunsInItsOwnSandbox) {
  const auto shell = app->shell();
  ASSERT_TRUE(shell);
  const auto web = app->webProcesses();
  ASSERT_FALSE(web.empty()) << "no web content process below the shell";
  for (const pid_t process : web) {
    // WebKit starts each one through bubblewrap, inside the run's own.
    const auto parent = parentOf(process);
    ASSERT_TRUE(parent);
    EXPECT_EQ(commandName(*parent), "bwrap") << "web process " << process;
    EXPECT_NE(mountNamespace(process), mountNamespace(*shell))
        << "web process " << process << " shares the shell's mounts";
  }
}

}  // namespace
}  // namespace quendrix::e2e
