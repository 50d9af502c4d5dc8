/*
 * Follows downloads through the application delegate, from the save panel to the finished file,
 * with fakes for the platform. A test begins a download, answers its panel by index, and then
 * reports progress or the end through the callbacks the delegate handed to FakeDownload. Files are
 * real and live in a temporary folder, so the tests can check that a target is replaced only by
 * complete data. The later tests cover progress, notifications and the question that holds back a
 * quit while a download runs.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/support/app_delegate_harness.h"
#include "tests/support/folder_contents.h"

namespace quendrix {
namespace {

namespace fs = std::filesystem;
using platform::ModalResponse;
using testing::AppDelegateHarness;
using testing::namesIn;
using testing::readFile;

// A download that records what it is told, and ends when the test says.
class FakeDownload final : public platform::Download {
 public:
  // Writes nothing itself: it keeps the path and the callback, so a test can look at the state
  // between the start and the end.
  void writeTo(const fs::path& file, Ended ended) override {
    written = file;
    this->ended = std::move(ended);
  }
  // Only counts. It does not call the end callback, so a test that wants the platform's report
  // after a cancel has to send it itself.
  void cancel() override { ++cancels; }
  void observeProgress(Progress observer) override { progress = std::move(observer); }

  // The platform's writer: the data into the file it was given, then the end.
  void finish(const std::string& data, bool complete) {
    // The stream is a temporary, closed at the end of this statement, so the data is on disk
    // before the delegate hears of the end. Dereferencing needs writeTo to have been called first.
    std::ofstream(*written, std::ios::binary) << data;
    // Moved to a local first, so that the callback is not a member of this object while it runs
    // and can be called only once from here.
    auto end = std::move(ended);
    end(complete);
  }

  // Empty until the delegate calls writeTo, which is how the tests see that no writing was
  // started.
  std::optional<fs::path> written;
  Ended ended;
  Progress progress;
  int cancels = 0;
};

class AppDelegateDownloads : public ::testing::Test {
 protected:
  AppDelegateDownloads() : folder(makeFolder()), harness(std::nullopt, folder) {}
  ~AppDelegateDownloads() override { fs::remove_all(folder); }

  static fs::path makeFolder() {
    // mkdtemp fills in the six X characters in place, so it needs this writable string. On failure
    // the path is empty, which SetUp turns into a failed test.
    std::string name = (fs::temp_directory_path() / "quendrix-downloads.XXXXXX").string();
    return ::mkdtemp(name.data()) ? fs::path(name) : fs::path();
  }
  void SetUp() override {
    ASSERT_FALSE(folder.empty());
    // A file of the user's is there from the start, so the tests can tell an untouched target from
    // a replaced one.
    std::ofstream(folder / "report.txt") << "the user's own\n";
    harness.launch();
  }
  // The test shares ownership of the fake and can still inspect it if the delegate lets go of it.
  std::shared_ptr<FakeDownload> begin(const std::string& suggested) {
    auto download = std::make_shared<FakeDownload>();
    harness.delegate->decideDownloadDestination(download, suggested);
    return download;
  }

  // Must stay declared before the harness: members are initialised in this order, and the harness
  // is built from the folder.
  const fs::path folder;
  AppDelegateHarness harness;
};

TEST_F(AppDelegateDownloads, EveryDownloadAsksInTheDownloadFolderAndACancelWritesNothing) {
  // The suggested name tries to climb two folders up; only its last part, "report.txt", may reach
  // the panel.
  const auto download = begin("../../report.txt");
  ASSERT_EQ(harness.panels->savePanels.size(), 1u);
  const auto& panel = harness.panels->savePanels[0];
  EXPECT_EQ(panel.window, &harness.window());
  EXPECT_EQ(panel.settings, (platform::SavePanelSettings{"report.txt", folder}));
  EXPECT_FALSE(download->written) << "written before the user answered";

  // The index counts the panels of this harness in the order they opened, so a second download in
  // the same test is answered with 1.
  harness.panels->answerSave(0, ModalResponse::cancel);
  EXPECT_EQ(download->cancels, 1);
  EXPECT_FALSE(download->written);
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"report.txt"});
}

TEST_F(AppDelegateDownloads, TheDataGoesBesideTheTargetAndReplacesItOnlyOnceComplete) {
  const auto download = begin("report.txt");
  harness.panels->answerSave(0, ModalResponse::ok, folder / "report.txt");
  ASSERT_TRUE(download->written);
  EXPECT_EQ(download->written->parent_path(), folder);
  // The partial file is hidden by its leading dot and carries the target's name. The test checks
  // just the beginning, as what follows the hyphen is not fixed.
  EXPECT_TRUE(download->written->filename().string().starts_with(".report.txt.download-"));
  EXPECT_EQ(readFile(folder / "report.txt"), "the user's own\n");

  download->finish("the new report\n", true);
  EXPECT_EQ(readFile(folder / "report.txt"), "the new report\n");
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"report.txt"});
  EXPECT_EQ(download->cancels, 0);
}

TEST_F(AppDelegateDownloads, AFailedDownloadOrAQuitLeavesTheTargetAndNoPartialFile) {
  const auto failed = begin("report.txt");
  harness.panels->answerSave(0, ModalResponse::ok, folder / "report.txt");
  // Half the data has reached the partial file by now; the false is what makes the delegate drop
  // it instead of moving it over the target.
  failed->finish("half a rep", false);
  EXPECT_EQ(readFile(folder / "report.txt"), "the user's own\n");
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"report.txt"});
  EXPECT_EQ(harness.log->lines(), std::vector<std::string>{"shell: a download did not complete"});

  // Still being written when the application quits: stopped, and its file goes.
  const auto running = begin("report.txt");
  harness.panels->answerSave(1, ModalResponse::ok, folder / "report.txt");
  // Writes straight to the partial file without calling finish, so the delegate still counts the
  // download as running.
  std::ofstream(*running->written) << "half";
  harness.delegate->applicationWillTerminate();
  EXPECT_EQ(running->cancels, 1);
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"report.txt"});
  auto late = std::move(running->ended);
  late(false);  // the platform's own word on it, later, changes nothing
  EXPECT_EQ(readFile(folder / "report.txt"), "the user's own\n");

  // A folder that takes no file: nothing is written anywhere.
  const auto nowhere = begin("report.txt");
  // The partial file belongs beside the target, and that folder does not exist. The download is
  // cancelled without writeTo being called.
  harness.panels->answerSave(2, ModalResponse::ok, folder / "missing" / "report.txt");
  EXPECT_EQ(nowhere->cancels, 1);
  EXPECT_FALSE(nowhere->written);
}

}  // namespace
TEST_F(AppDelegateDownloads, ARunningDownloadShowsItsProgressThenANotificationThatOpensItsFolder) {
  const auto download = begin("report.txt");
  harness.panels->answerSave(0, ModalResponse::ok, folder / "report.txt");
  ASSERT_TRUE(download->progress);
  download->progress(0.371);
  download->progress(0.372);  // the same whole percent: the window is left as it is
  download->progress(0.5);
  // A reference, so the entry added when the download ends is seen through it below.
  const auto& shown = harness.window().progress;
  // Three entries for three reports: 0 % appears before the first report, then come 37 % and 50 %.
  // 0.372 also makes 37 % and adds nothing. The fraction itself is passed on unrounded.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], (platform::ProgressIndicator{"report.txt \u2014 0 %", 0}));
  EXPECT_EQ(shown[1], (platform::ProgressIndicator{"report.txt \u2014 37 %", 0.371}));
  EXPECT_EQ(shown[2], (platform::ProgressIndicator{"report.txt \u2014 50 %", 0.5}));

  download->finish("the new report\n", true);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[3], std::nullopt) << "the indicator stayed after the end";
  ASSERT_EQ(harness.notifier->sent.size(), 1u);
  const platform::Notification& done = harness.notifier->sent[0];
  EXPECT_EQ(done.title, "Download complete");
  EXPECT_EQ(done.body, "report.txt");
  EXPECT_EQ(done.button, "Show in Folder");
  // The notification's id is handed back to the delegate, which opens the folder holding the file,
  // not the file.
  harness.delegate->notificationActivated(done.id, true);
  EXPECT_EQ(harness.workspace->opened.back(), "file://" + folder.string());

  const auto failed = begin("other.txt");
  harness.panels->answerSave(1, ModalResponse::ok, folder / "other.txt");
  failed->finish("half", false);
  ASSERT_EQ(harness.notifier->sent.size(), 2u);
  EXPECT_EQ(harness.notifier->sent[1].title, "Download failed");
  EXPECT_EQ(harness.notifier->sent[1].button, std::nullopt);
  // The first download has already opened a folder, so the count is compared rather than expected
  // to be zero.
  const std::size_t opened = harness.workspace->opened.size();
  harness.delegate->notificationActivated(harness.notifier->sent[1].id, false);
  EXPECT_EQ(harness.workspace->opened.size(), opened) << "a failure has no folder to show";
}

TEST_F(AppDelegateDownloads, QuittingDuringADownloadAsksAndStayKeepsItRunning) {
  // Without a download, Quit goes on to ask the page at once.
  AppDelegateHarness idle;
  idle.launch();
  idle.delegate->performMenuAction(platform::MenuAction::quit);
  EXPECT_EQ(idle.webView().closeRequests, 1);
  EXPECT_TRUE(idle.questions->asked.empty());

  const auto download = begin("report.txt");
  harness.panels->answerSave(0, ModalResponse::ok, folder / "report.txt");
  harness.delegate->performMenuAction(platform::MenuAction::quit);
  harness.delegate->performMenuAction(platform::MenuAction::quit);  // asked once only
  ASSERT_EQ(harness.questions->asked.size(), 1u);
  EXPECT_EQ(harness.questions->asked[0].buttons, (std::vector<std::string>{"_Quit", "_Stay"}));
  EXPECT_EQ(harness.webView().closeRequests, 0) << "the page asked before the answer";
  // The number is the button's place in the list above: 0 is Quit and 1 is Stay.
  harness.questions->completions[0](1);  // Stay
  EXPECT_EQ(harness.webView().closeRequests, 0);
  EXPECT_EQ(download->cancels, 0);

  harness.delegate->performMenuAction(platform::MenuAction::quit);
  // Asking once holds only while a question is open. After Stay, the next Quit asks anew.
  ASSERT_EQ(harness.questions->asked.size(), 2u);
  harness.questions->completions[1](0);  // Quit: the page is asked, then the application ends
  EXPECT_EQ(harness.webView().closeRequests, 1);
  harness.delegate->webViewDidClose();
  // The page's consent leaves a callback to run later; the test runs it by hand, and the
  // application has then been ended exactly once.
  ASSERT_TRUE(harness.webView().pendingClose);
  harness.webView().pendingClose();
  EXPECT_EQ(harness.application->terminations, 1);

  // Closing the window, which quits, asks the same.
  AppDelegateHarness closing(std::nullopt, folder);
  closing.launch();
  closing.delegate->decideDownloadDestination(std::make_shared<FakeDownload>(), "other.txt");
  closing.panels->answerSave(0, ModalResponse::ok, folder / "other.txt");
  ASSERT_TRUE(closing.window().closeRequestHandler);
  // False comes back while the question is open, and the page has not been asked yet.
  EXPECT_FALSE(closing.window().closeRequestHandler());
  ASSERT_EQ(closing.questions->asked.size(), 1u);
  EXPECT_EQ(closing.webView().closeRequests, 0);
  closing.questions->completions[0](0);
  EXPECT_EQ(closing.webView().closeRequests, 1);
}

TEST_F(AppDelegateDownloads, TheQuestionGoesWithTheLastDownloadAndTheQuitGoesOn) {
  const auto first = begin("report.txt");
  harness.panels->answerSave(0, ModalResponse::ok, folder / "report.txt");
  const auto second = begin("other.txt");
  harness.panels->answerSave(1, ModalResponse::ok, folder / "other.txt");
  harness.delegate->performMenuAction(platform::MenuAction::quit);
  ASSERT_EQ(harness.questions->asked.size(), 1u);

  first->finish("one", true);
  // The question stands as long as one download runs, so the first end must not withdraw it.
  EXPECT_TRUE(harness.questions->withdrawn.empty()) << "one download still runs";
  EXPECT_EQ(harness.webView().closeRequests, 0);
  // This one fails on purpose: for the waiting quit a failed download is as finished as a complete
  // one.
  second->finish("two", false);
  EXPECT_EQ(harness.questions->withdrawn, std::vector<std::size_t>{0});
  EXPECT_EQ(harness.webView().closeRequests, 1) << "the quit that asked did not go on";
  // The withdrawn question's own answer, the default "Stay", changes nothing now.
  harness.questions->completions[0](1);
  EXPECT_EQ(harness.webView().closeRequests, 1);
  harness.delegate->webViewDidClose();
  ASSERT_TRUE(harness.webView().pendingClose);
  harness.webView().pendingClose();
  EXPECT_EQ(harness.application->terminations, 1);
}

}  // namespace quendrix
