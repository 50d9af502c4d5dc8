/*
 * Drives the delegate with what the web view passes on from a page: script messages, file
 * choosers, script dialogs and navigations. The fixture first brings the engine's page up and
 * empties the journal, so what a test reads there was caused by the test. Outcomes are read from
 * the harness's recording objects: the journal for window calls and their order, the panels, the
 * scripts run in the page and the addresses handed to the system. Panels and dialogs wait until a
 * test answers them, and theme messages wait for the main queue's time to advance, so several
 * tests also check that nothing has happened yet.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/app_delegate_harness.h"
#include "tests/support/app_delegate_test_access.h"

namespace quendrix {
namespace {

using namespace std::chrono_literals;
using platform::Appearance;
using platform::ModalResponse;
using platform::NavigationAction;
using testing::AppDelegateHarness;

// The fragment is the access token; the navigation test at the end expects this address to leave
// the app without it.
constexpr const char* engineAddress = "http://127.0.0.1:4567/#5eed0fe2e";

class AppDelegatePage : public ::testing::Test {
 protected:
  // The steps keep the order of a real start: launch, the engine's address, the page at that
  // address, the end of its load. The page's address matters to every message test, since messages
  // from a page outside the engine's origin are ignored. The journal is cleared last, after the
  // queue has run, so no entry from the start is left in it.
  void SetUp() override {
    harness.launch();
    app::AppDelegateTestAccess::engineAddressFound(*harness.delegate, engineAddress);
    harness.webView().pageURL = "http://127.0.0.1:4567/";
    harness.delegate->didFinishLoad(std::string(engineAddress));  // the engine's page is up
    harness.mainQueue->runPending();
    harness.journal->clear();
  }
  // Posts as the page does, then lets a frame pass.
  void post(std::optional<std::string> body) {
    // A theme message is applied after a frame has passed, so checking straight after this call
    // would find nothing. The 20 ms are longer than a frame at 60 a second, about 16.7 ms.
    harness.delegate->didReceiveScriptMessage(body);
    harness.mainQueue->advance(20ms);
  }

  AppDelegateHarness harness;
};

TEST_F(AppDelegatePage, ThemeMessagesSetAppearanceThenColour) {
  const std::string dark = "window.setBackgroundColor 0.086,0.067,0.055,1";
  const std::string white = "window.setBackgroundColor 1,1,1,1";
  struct Case {
    const char* body;
    // No value means that the system states no preference, for which theme:auto gives light.
    std::optional<Appearance> system;
    const char* appearance;
    std::string colour;
    // How often the system's preference may be read: once for the exact text theme:auto, otherwise
    // not at all.
    int systemAsked;
  };
  // Whatever follows the prefix is compared exactly, and anything unknown means light. With a
  // trailing space, theme:auto is unknown, so the result is light although the system prefers
  // dark, and the system is not asked.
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
    // The harness is shared by all cases; without these resets the second case would find four
    // journal entries instead of two.
    harness.journal->clear();
    harness.systemAppearance->preference = c.system;
    harness.systemAppearance->questions = 0;
    post(c.body);
    const std::vector<std::string> expected = {std::string("window.setAppearance ") + c.appearance,
                                               c.colour};
    EXPECT_EQ(harness.journal->entries(), expected);
    EXPECT_EQ(harness.systemAppearance->questions, c.systemAsked);
  }
  // One case has a folder message behind the theme prefix; it must count as an unknown theme and
  // open no panel.
  EXPECT_TRUE(harness.panels->openPanels.empty());
}

TEST_F(AppDelegatePage, AHighContrastDesktopIsShownInverseWhenDarkAndPlainWhenLight) {
  // The desktop theme's name appears as a third word in the journal entry, and for dark it gets
  // Inverse at its end. The colours stay those of the plain light and dark themes.
  harness.window().desktop = "HighContrast";
  post("theme:light");
  post("theme:dark");
  const std::vector<std::string> expected = {"window.setAppearance light HighContrast",
                                             "window.setBackgroundColor 1,1,1,1",
                                             "window.setAppearance dark HighContrastInverse",
                                             "window.setBackgroundColor 0.086,0.067,0.055,1"};
  EXPECT_EQ(harness.journal->entries(), expected);
}

TEST_F(AppDelegatePage, FolderPanelsHaveTheirExactSettingsOnTheWindow) {
  post("pickFolder");
  // The first panel has to be answered before the second request, because a request made while a
  // folder panel is open is dropped.
  harness.panels->answer(0, ModalResponse::cancel);
  post("pickProjectFolder");
  ASSERT_EQ(harness.panels->openPanels.size(), 2u);

  platform::OpenPanelSettings folder;
  folder.chooses = platform::PanelChoice::folders;
  folder.allowsMultipleSelection = false;
  folder.prompt = "Choose";
  folder.canCreateDirectories = false;
  folder.message = "Choose the folder that holds your projects";
  folder.startingFolder = "/home/someone";
  // The two panels differ in just two settings, so the copy keeps the rest equal: a new project
  // may need a new folder, hence the permission to create one.
  platform::OpenPanelSettings project = folder;
  project.canCreateDirectories = true;
  project.message = "Choose where to create the new project";

  EXPECT_EQ(harness.panels->openPanels[0].settings, folder);
  EXPECT_EQ(harness.panels->openPanels[1].settings, project);
  for (const auto& panel : harness.panels->openPanels) {
    // Compares addresses: the panel must belong to this very window, not to one that merely looks
    // the same.
    EXPECT_EQ(panel.window, &harness.window());
  }
  // The handler returns before any panel is answered.
  EXPECT_FALSE(harness.panels->openPanels[1].answered);
  EXPECT_TRUE(harness.webView().scripts.empty());
}

TEST_F(AppDelegatePage, AChosenFolderIsAnsweredAsAJsonString) {
  post("pickProjectFolder");
  // The name holds a quote, a backslash and a two-byte UTF-8 letter. In the script the quote and
  // the backslash each gain a backslash, and the letter's bytes pass unchanged.
  harness.panels->answer(0, ModalResponse::ok, {"/home/me/new \"one\" \\ caf\xC3\xA9"});
  post("pickFolder");
  // The slash at the end is not passed on: the page gets the path ending in Projects.
  harness.panels->answer(1, ModalResponse::ok, {"/home/me/Projects/"});
  // The path travels as the single element of a JSON array, which the script reads back with [0].
  // The part before && makes the script do nothing on a page that has no such function.
  const std::vector<std::string> expected = {
      "window.quendrixPickedProjectFolder && "
      "window.quendrixPickedProjectFolder([\"/home/me/new \\\"one\\\" \\\\ caf\xC3\xA9\"][0])",
      "window.quendrixPickedFolder && window.quendrixPickedFolder([\"/home/me/Projects\"][0])",
  };
  EXPECT_EQ(harness.webView().scripts, expected);
}

TEST_F(AppDelegatePage, ACancelledOrEmptyPanelSendsNothing) {
  post("pickFolder");
  // A path comes along with the cancel, so the test shows that the response decides and not the
  // list.
  harness.panels->answer(0, ModalResponse::cancel, {"/home/me/Projects"});
  post("pickProjectFolder");
  harness.panels->answer(1, ModalResponse::cancel);
  post("pickFolder");
  // Confirmed, but with no path: there is no first element to send, so the page must hear nothing.
  harness.panels->answer(2, ModalResponse::ok, {});
  EXPECT_TRUE(harness.webView().scripts.empty());
}

TEST_F(AppDelegatePage, APanelAnsweredAfterTheDelegateIsGoneDoesNothing) {
  post("pickFolder");
  const auto view = harness.application->webViews[0];
  // The panel is still open and its completion outlives the delegate, so that completion must not
  // reach into the destroyed object. The view was fetched beforehand so that its scripts can still
  // be read.
  harness.delegate.reset();
  harness.panels->answer(0, ModalResponse::ok, {"/home/me/Projects"});
  EXPECT_TRUE(view->scripts.empty());
}

TEST_F(AppDelegatePage, OtherBodiesAreIgnored) {
  // Folder messages are matched whole, with case and spaces. The theme prefix is case-sensitive
  // too: Theme:dark is ignored, whereas theme:Dark, with the right prefix, is applied as light.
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
  // Unlike folder panels, a second file chooser may open while the first waits; each keeps its own
  // completion.
  harness.delegate->runOpenPanel(record);
  ASSERT_EQ(harness.panels->openPanels.size(), 2u);

  // Prompt, message and starting folder keep their defaults, so the comparison also fails if a
  // folder panel's texts turn up here.
  platform::OpenPanelSettings chooser;
  chooser.chooses = platform::PanelChoice::files;
  chooser.allowsMultipleSelection = false;
  EXPECT_EQ(harness.panels->openPanels[0].settings, chooser);
  EXPECT_EQ(harness.panels->openPanels[0].window, &harness.window());
  EXPECT_TRUE(answers.empty());

  harness.panels->answer(0, ModalResponse::ok, {"/home/me/report.pdf"});
  // The cancelled chooser carries a path as well, and that path must not get through.
  harness.panels->answer(1, ModalResponse::cancel, {"/home/me/report.pdf"});
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], (std::vector<std::filesystem::path>{"/home/me/report.pdf"}));
  EXPECT_EQ(answers[1], std::nullopt);  // nothing, not an empty list
}

TEST_F(AppDelegatePage, MessagesFromAnyPageButTheEnginesAreIgnored) {
  // Each address misses the engine's origin in its own way: another port, another scheme, or no
  // host at all. The messages are ones that the engine's page could send with effect.
  for (const char* page : {"http://127.0.0.1:4568/", "https://127.0.0.1:4567/", "about:blank",
                           "file:///home/me/dropped.html"}) {
    harness.webView().pageURL = page;
    post("theme:light");
    post("pickFolder");
  }
  // A view without an address is refused like a foreign page.
  harness.webView().pageURL = std::nullopt;
  post("pickFolder");
  EXPECT_TRUE(harness.journal->entries().empty());
  EXPECT_TRUE(harness.panels->openPanels.empty());
}

TEST_F(AppDelegatePage, ThemeMessagesAreAppliedOnceAFrameTheLastOneWins) {
  // Even rounds ask for light and odd ones for dark, so the last round, 199,999, asks for dark.
  // The single light message after the loop must win, and 200,001 messages leave two journal
  // entries.
  for (int i = 0; i < 200'000; ++i) {
    // Calls the delegate directly, because post() would let a frame pass after each message.
    harness.delegate->didReceiveScriptMessage(i % 2 ? "theme:dark" : "theme:light");
  }
  harness.delegate->didReceiveScriptMessage("theme:light");
  EXPECT_TRUE(harness.journal->entries().empty());
  harness.mainQueue->advance(20ms);
  EXPECT_EQ(harness.journal->entries(),
            (std::vector<std::string>{"window.setAppearance light",
                                      "window.setBackgroundColor 1,1,1,1"}));
  // Further frames must not apply the same theme again or bring up an earlier message.
  harness.mainQueue->advance(100ms);
  EXPECT_EQ(harness.journal->entries().size(), 2u);
}

TEST_F(AppDelegatePage, OneFolderPanelAtATime) {
  // Round 0 opens a panel and the other 299 requests are dropped, not queued: after the answer,
  // the next panel is the one for the request made then.
  for (int i = 0; i < 300; ++i) {
    post(i % 2 ? "pickProjectFolder" : "pickFolder");
  }
  ASSERT_EQ(harness.panels->openPanels.size(), 1u);
  harness.panels->answer(0, ModalResponse::cancel);
  post("pickProjectFolder");
  ASSERT_EQ(harness.panels->openPanels.size(), 2u);
  EXPECT_EQ(harness.panels->openPanels[1].settings.message,
            "Choose where to create the new project");
}

TEST_F(AppDelegatePage, PageDialogsAnswerThroughTheirCompletion) {
  std::vector<platform::ScriptDialogAnswer> answers;
  const auto record = [&](const platform::ScriptDialogAnswer& answer) {
    answers.push_back(answer);
  };
  // The text holds markup characters and must reach the dialog unchanged.
  harness.delegate->runScriptDialog({platform::ScriptDialogKind::alert, "<b>Saved</b> & done", ""},
                                    record);
  harness.delegate->runScriptDialog({platform::ScriptDialogKind::confirm, "Sure?", ""}, record);
  ASSERT_EQ(harness.panels->pageDialogs.size(), 2u);
  EXPECT_EQ(harness.panels->pageDialogs[0].settings.messageText, "<b>Saved</b> & done");
  EXPECT_EQ(harness.panels->pageDialogs[0].settings.title, "Quendrix");
  EXPECT_EQ(harness.panels->pageDialogs[0].window, &harness.window());
  EXPECT_TRUE(answers.empty());
  // The second dialog is answered while the first stays open, so the one recorded answer must come
  // from the confirm question.
  harness.panels->answerDialog(1, {ModalResponse::ok, "", false});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].confirmed);
}

TEST_F(AppDelegatePage, QuitAndCloseEndEveryDialogFirst) {
  for (const auto action : {platform::MenuAction::quit, platform::MenuAction::close}) {
    harness.journal->clear();
    // Both rounds share one harness, so the second has to start with the application running, as
    // the first did.
    harness.application->running = true;
    harness.delegate->runScriptDialog({platform::ScriptDialogKind::alert, "hello", ""},
                                      [](const platform::ScriptDialogAnswer&) {});
    harness.delegate->performMenuAction(action);
    EXPECT_EQ(harness.panels->openDialogs(), 0u);
    const auto entries = harness.journal->entries();
    // Asking for a third entry makes sure that something follows the cancelling, so the dialogs
    // are known to end before that step.
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[1], "panels.cancelAll");
  }
  // As when the application quits on a signal.
  harness.application->running = true;
  harness.delegate->runScriptDialog({platform::ScriptDialogKind::alert, "hello", ""},
                                    [](const platform::ScriptDialogAnswer&) {});
  harness.delegate->applicationWillQuit();
  EXPECT_EQ(harness.panels->openDialogs(), 0u);
  // A page that raises one more while the application ends is answered at once.
  harness.application->running = false;
  // An alert holds up the page's script until its completion runs, so one raised too late to be
  // shown still needs an answer. No queue is run before the check: the answer must come within the
  // call.
  bool answered = false;
  harness.delegate->runScriptDialog({platform::ScriptDialogKind::alert, "again", ""},
                                    [&](const platform::ScriptDialogAnswer&) { answered = true; });
  EXPECT_TRUE(answered);
  EXPECT_EQ(harness.panels->openDialogs(), 0u);
}

TEST_F(AppDelegatePage, OnlyAGestureHandsAnAddressToTheSystemAndOnlyOnce) {
  using platform::NavigationPolicy;
  // The second field marks the navigation as clicked. The mark alone is not enough, as the checks
  // before the first userDidInteract show.
  const NavigationAction clicked{"https://example.com/docs", true, false};
  // Without input nothing goes out, marked or not.
  EXPECT_EQ(harness.delegate->decidePolicyForNavigation(clicked), NavigationPolicy::cancel);
  harness.delegate->createWebViewForNavigation(clicked);
  EXPECT_TRUE(harness.workspace->opened.empty());

  // One interaction pays for one opening. The policy question and the request for a new window
  // both concern the same click, and together they may open the address once.
  harness.delegate->userDidInteract();
  EXPECT_EQ(harness.delegate->decidePolicyForNavigation(clicked), NavigationPolicy::cancel);
  harness.delegate->createWebViewForNavigation(clicked);
  EXPECT_EQ(harness.workspace->opened, std::vector<std::string>{"https://example.com/docs"});

  // The engine's own pages in a window of their own, never with the access token.
  harness.delegate->userDidInteract();
  harness.delegate->createWebViewForNavigation({"http://127.0.0.1:4567/help", true, false});
  // The interaction was used up by the help page, so this address is missing from the list below.
  harness.delegate->createWebViewForNavigation({"http://127.0.0.1:4567/again", true, false});
  harness.delegate->userDidInteract();
  // Opened without its fragment: the list below ends with the bare origin.
  harness.delegate->createWebViewForNavigation({engineAddress, true, false});
  harness.delegate->userDidInteract();
  // With no address there is nothing to open, even after a fresh interaction.
  harness.delegate->createWebViewForNavigation({std::nullopt, true, false});
  EXPECT_EQ(harness.workspace->opened,
            (std::vector<std::string>{"https://example.com/docs", "http://127.0.0.1:4567/help",
                                      "http://127.0.0.1:4567/"}));
  // None of the requests for a new window made a second web view; the one from launch is still
  // alone.
  EXPECT_EQ(harness.application->webViews.size(), 1u);
  // The engine's own pages load in place without any interaction.
  EXPECT_EQ(harness.delegate->decidePolicyForNavigation({"http://127.0.0.1:4567/x", false, false}),
            NavigationPolicy::allow);
}

TEST_F(AppDelegatePage, AnOwnLinkClickedInThePageIsRoutedAndThePageStays) {
  harness.delegate->userDidInteract();
  EXPECT_EQ(
      harness.delegate->decidePolicyForNavigation({"quendrix://open?view=alerts", true, false}),
      platform::NavigationPolicy::cancel);
  // The value of view in the link becomes the argument of the page's function. The navigation
  // itself is cancelled, so the loaded page keeps its state.
  EXPECT_EQ(harness.webView().scripts,
            std::vector<std::string>{"window.quendrixGo && window.quendrixGo('alerts')"});
  EXPECT_TRUE(harness.workspace->opened.empty());
}

}  // namespace
}  // namespace quendrix
