#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/app_delegate_harness.h"

namespace quendrix {
namespace {

using platform::Appearance;
using platform::ModalResponse;
using testing::AppDelegateHarness;

class AppDelegatePage : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.launch();
    harness.journal->clear();
  }
  void post(std::optional<std::string> body) { harness.delegate->didReceiveScriptMessage(body); }

  AppDelegateHarness harness;
};

TEST_F(AppDelegatePage, ThemeMessagesSetAppearanceThenColour) {
  const std::string dark = "window.setBackgroundColor 0.086,0.067,0.055,1";
  const std::string white = "window.setBackgroundColor 1,1,1,1";
  struct Case {
    const char* body;
    std::optional<Appearance> system;
    const char* appearance;
    std::string colour;
    int systemAsked;
  };
  const Case cases[] = {
      {"theme:dark", Appearance::light, "dark", dark, 0},
      {"theme:light", Appearance::dark, "light", white, 0},
      {"theme:auto", Appearance::dark, "dark", dark, 1},
      {"theme:auto", Appearance::light, "light", white, 1},
      {"theme:auto", std::nullopt, "light", white, 1},
      {"theme:Dark", std::nullopt, "light", white, 0},
      {"theme: dark", std::nullopt, "light", white, 0},
      {"theme:auto ", Appearance::dark, "light", white, 0},
      {"theme:", Appearance::dark, "light", white, 0},
      {"theme:pickFolder", std::nullopt, "light", white, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    harness.journal->clear();
    harness.systemAppearance->preference = c.system;
    harness.systemAppearance->questions = 0;
    post(c.body);
    const std::vector<std::string> expected = {std::string("window.setAppearance ") + c.appearance,
                                               c.colour};
    EXPECT_EQ(harness.journal->entries(), expected);
    EXPECT_EQ(harness.systemAppearance->questions, c.systemAsked);
  }
  EXPECT_TRUE(harness.panels->openPanels.empty());
}

TEST_F(AppDelegatePage, FolderPanelsHaveTheirExactSettingsOnTheWindow) {
  post("pickFolder");
  post("pickProjectFolder");
  ASSERT_EQ(harness.panels->openPanels.size(), 2u);

  platform::OpenPanelSettings folder;
  folder.chooses = platform::PanelChoice::folders;
  folder.allowsMultipleSelection = false;
  folder.prompt = "Choose";
  folder.canCreateDirectories = false;
  folder.message = "Choose the folder that holds your projects";
  folder.startingFolder = "/home/someone";
  platform::OpenPanelSettings project = folder;
  project.canCreateDirectories = true;
  project.message = "Choose where to create the new project";

  EXPECT_EQ(harness.panels->openPanels[0].settings, folder);
  EXPECT_EQ(harness.panels->openPanels[1].settings, project);
  for (const auto& panel : harness.panels->openPanels) {
    EXPECT_EQ(panel.window, &harness.window());
  }
  // The handler returns before any panel is answered.
  EXPECT_TRUE(harness.webView().scripts.empty());
}

TEST_F(AppDelegatePage, AChosenFolderIsAnsweredAsAJsonString) {
  post("pickFolder");
  post("pickProjectFolder");
  harness.panels->answer(1, ModalResponse::ok, {"/home/me/new \"one\" \\ caf\xC3\xA9"});
  harness.panels->answer(0, ModalResponse::ok, {"/home/me/Projects/"});
  const std::vector<std::string> expected = {
      "window.quendrixPickedProjectFolder && "
      "window.quendrixPickedProjectFolder([\"/home/me/new \\\"one\\\" \\\\ caf\xC3\xA9\"][0])",
      "window.quendrixPickedFolder && window.quendrixPickedFolder([\"/home/me/Projects\"][0])",
  };
  EXPECT_EQ(harness.webView().scripts, expected);
}

TEST_F(AppDelegatePage, ACancelledOrEmptyPanelSendsNothing) {
  post("pickFolder");
  post("pickProjectFolder");
  post("pickFolder");
  harness.panels->answer(0, ModalResponse::cancel, {"/home/me/Projects"});
  harness.panels->answer(1, ModalResponse::cancel);
  harness.panels->answer(2, ModalResponse::ok, {});
  EXPECT_TRUE(harness.webView().scripts.empty());
}

TEST_F(AppDelegatePage, APanelAnsweredAfterTheDelegateIsGoneDoesNothing) {
  post("pickFolder");
  const auto view = harness.application->webViews[0];
  harness.delegate.reset();
  harness.panels->answer(0, ModalResponse::ok, {"/home/me/Projects"});
  EXPECT_TRUE(view->scripts.empty());
}

TEST_F(AppDelegatePage, OtherBodiesAreIgnored) {
  for (std::optional<std::string> body :
       {std::optional<std::string>(), std::optional<std::string>("PickFolder"),
        std::optional<std::string>(" pickFolder"), std::optional<std::string>("pickFolder "),
        std::optional<std::string>("pickprojectfolder"), std::optional<std::string>("Theme:dark"),
        std::optional<std::string>("[\"pickFolder\"]"), std::optional<std::string>("")}) {
    post(body);
  }
  EXPECT_TRUE(harness.journal->entries().empty());
}

TEST_F(AppDelegatePage, TheFileChooserGivesOneFileOrNothing) {
  std::vector<std::optional<std::vector<std::filesystem::path>>> answers;
  const auto record = [&](std::optional<std::vector<std::filesystem::path>> files) {
    answers.push_back(std::move(files));
  };
  harness.delegate->runOpenPanel(record);
  harness.delegate->runOpenPanel(record);
  ASSERT_EQ(harness.panels->openPanels.size(), 2u);

  platform::OpenPanelSettings chooser;
  chooser.chooses = platform::PanelChoice::files;
  chooser.allowsMultipleSelection = false;
  EXPECT_EQ(harness.panels->openPanels[0].settings, chooser);
  EXPECT_EQ(harness.panels->openPanels[0].window, &harness.window());
  EXPECT_TRUE(answers.empty());

  harness.panels->answer(0, ModalResponse::ok, {"/home/me/report.pdf"});
  harness.panels->answer(1, ModalResponse::cancel, {"/home/me/report.pdf"});
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], (std::vector<std::filesystem::path>{"/home/me/report.pdf"}));
  EXPECT_EQ(answers[1], std::nullopt);  // nothing, not an empty list
}

TEST_F(AppDelegatePage, AnAlertShowsTheMessageUnchanged) {
  harness.delegate->runJavaScriptAlertPanel("");
  harness.delegate->runJavaScriptAlertPanel("<b>Saved</b> & done");
  ASSERT_EQ(harness.panels->alerts.size(), 2u);
  EXPECT_EQ(harness.panels->alerts[0].messageText, "");
  EXPECT_EQ(harness.panels->alerts[1].messageText, "<b>Saved</b> & done");
}

TEST_F(AppDelegatePage, NavigationsStayOnTheLoopbackHostOrGoToTheSystem) {
  using platform::NavigationPolicy;
  struct Case {
    std::optional<std::string> url;
    NavigationPolicy policy;
    bool opened;
  };
  const Case cases[] = {
      {"http://127.0.0.1:4321/#abc", NavigationPolicy::allow, false},
      {"https://127.0.0.1:9/", NavigationPolicy::allow, false},
      {"http://localhost:4321/", NavigationPolicy::cancel, true},
      {"https://example.com/docs", NavigationPolicy::cancel, true},
      {"x-apple.systempreferences:com.apple.preference", NavigationPolicy::cancel, true},
      {"quendrix://open?view=alerts", NavigationPolicy::allow, false},
      {"about:blank", NavigationPolicy::allow, false},
      {std::nullopt, NavigationPolicy::allow, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.value_or("(none)"));
    harness.workspace->opened.clear();
    EXPECT_EQ(harness.delegate->decidePolicyForNavigation(c.url), c.policy);
    EXPECT_EQ(harness.workspace->opened,
              c.opened ? std::vector<std::string>{*c.url} : std::vector<std::string>{});
  }
}

TEST_F(AppDelegatePage, NewWindowRequestsAlwaysGoToTheSystem) {
  harness.delegate->createWebViewForNavigation("http://127.0.0.1:4321/other");
  harness.delegate->createWebViewForNavigation(std::nullopt);
  EXPECT_EQ(harness.workspace->opened, std::vector<std::string>{"http://127.0.0.1:4321/other"});
  EXPECT_EQ(harness.application->webViews.size(), 1u);
}

}  // namespace
}  // namespace quendrix
