// Downloads ask where they go and never destroy a file: the save dialog in the user's download
// folder, a temporary file beside the chosen one, and nothing changed when the dialog is
// cancelled or the download breaks off.

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/e2e/app/notification_test.h"
#include "tests/support/folder_contents.h"
#include "tests/support/poll.h"

namespace quendrix::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::namesIn;
using testing::pollUntil;
using testing::readFile;

const std::string usersOwn = "the user's own report\n";
const std::string fromThePage = "made by the page\n";

// A session has a notification server, which tells of each download's end.
class Downloads : public NotificationTest {
 protected:
  void SetUp() override {
    NotificationTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) {
      return;
    }
    layOut("downloads");
    // The served file: a few megabytes that a partial copy cannot pass for.
    served.resize(3 * 1024 * 1024);
    std::mt19937 random(7);
    for (char& byte : served) {
      byte = static_cast<char>(random());
    }
    std::ofstream(files() / "report.txt", std::ios::binary) << served;
    // The user's download folder, named the way the desktop names it, with a report in it.
    std::ofstream(session().configFolder() / "user-dirs.dirs")
        << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
    downloadFolder = session().home() / "Downloads";
    fs::create_directories(downloadFolder);
    std::ofstream(downloadFolder / "report.txt", std::ios::binary) << usersOwn;
    launch();
  }

  // The save dialog, once it is mapped.
  std::optional<TopWindow> waitForDialog() {
    std::optional<TopWindow> found;
    pollUntil(
        [&] {
          const auto dialogs = windowsOfType("dialog");
          if (!dialogs.empty()) {
            found = dialogs.front();
          }
          return found.has_value();
        },
        30s);
    return found;
  }
  bool waitForDialogs(std::size_t count) {
    return pollUntil([&] { return windowsOfType("dialog").size() == count; }, 30s);
  }
  // Presses the page's key for a download and waits for the save dialog.
  std::optional<TopWindow> download(const std::string& key) {
    EXPECT_TRUE(keyboard().focus(window.id));
    EXPECT_TRUE(keyboard().press(key));
    return waitForDialog();
  }
  // Answers the dialog's question whether to replace the file.
  void confirmReplace() {
    ASSERT_TRUE(waitForDialogs(2)) << "no question before replacing the file";
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(keyboard().press("alt+r"));
    ASSERT_TRUE(waitForDialogs(0));
  }
  void expectPageStayed() {
    const std::size_t before = log().count("here");
    ASSERT_TRUE(keyboard().focus(window.id));
    ASSERT_TRUE(keyboard().press("s"));
    EXPECT_TRUE(log().waitFor("here", before + 1, 10s)) << log().text();
    EXPECT_EQ(log().count("left"), 0u) << "the page was left:\n" << log().text();
    EXPECT_EQ(log().count("ready"), 1u) << log().text();
  }

  std::string served;
  fs::path downloadFolder;
};

TEST_F(Downloads, ACancelledDialogLeavesTheSameNamedFileAsItWasAndWritesNothing) {
  for (const std::string key : {"f", "b"}) {
    const auto dialog = download(key);
    ASSERT_TRUE(dialog) << "no save dialog for " << key;
    settle("dialog-" + key);
    ASSERT_TRUE(keyboard().focus(dialog->id));
    ASSERT_TRUE(keyboard().press("Escape"));
    ASSERT_TRUE(waitForDialogs(0)) << "Escape did not close the dialog";
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(readFile(downloadFolder / "report.txt"), usersOwn) << key;
    EXPECT_EQ(namesIn(downloadFolder), std::vector<std::string>{"report.txt"}) << key;
  }
  expectPageStayed();
}

TEST_F(Downloads, WhatIsSavedThroughTheDialogArrivesWholeAndABrokenDownloadChangesNothing) {
  // A new file in another folder: the served file, whole, and nothing else beside it.
  const fs::path saved = root() / "saved";
  fs::create_directories(saved);
  auto dialog = download("f");
  ASSERT_TRUE(dialog) << "no save dialog";
  ASSERT_TRUE(keyboard().focus(dialog->id));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(keyboard().press("ctrl+a"));
  ASSERT_TRUE(keyboard().type((saved / "report.txt").string()));
  ASSERT_TRUE(keyboard().press("Return"));
  ASSERT_TRUE(waitForDialogs(0));
  EXPECT_TRUE(pollUntil(
      [&] {
        return namesIn(saved) == std::vector<std::string>{"report.txt"} &&
               fs::file_size(saved / "report.txt") == served.size();
      },
      30s))
      << "in the folder: " << namesIn(saved).size() << " files";
  EXPECT_TRUE(readFile(saved / "report.txt") == served) << "the saved file differs";

  // The page's blob over the user's report, after the dialog asked.
  dialog = download("b");
  ASSERT_TRUE(dialog) << "no save dialog for the blob";
  ASSERT_TRUE(keyboard().focus(dialog->id));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(keyboard().press("Return"));
  confirmReplace();
  EXPECT_TRUE(
      pollUntil([&] { return readFile(downloadFolder / "report.txt") == fromThePage; }, 30s));
  EXPECT_EQ(namesIn(downloadFolder), std::vector<std::string>{"report.txt"});

  // A download that breaks off halfway leaves the file it was to replace as it was.
  dialog = download("c");
  ASSERT_TRUE(dialog) << "no save dialog for the broken download";
  ASSERT_TRUE(keyboard().focus(dialog->id));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(keyboard().press("Return"));
  confirmReplace();
  // The first half goes into a file beside the user's, never into it.
  EXPECT_TRUE(pollUntil([&] { return namesIn(downloadFolder).size() >= 2; }, 10s));
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(readFile(downloadFolder / "report.txt"), fromThePage);
  std::ofstream(engine() / "cut") << "now\n";
  ASSERT_TRUE(log().waitFor("cut", 1, 10s)) << log().text();
  EXPECT_TRUE(pollUntil(
      [&] { return namesIn(downloadFolder) == std::vector<std::string>{"report.txt"}; }, 30s))
      << namesIn(downloadFolder).size() << " files";
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(readFile(downloadFolder / "report.txt"), fromThePage);
  EXPECT_EQ(namesIn(downloadFolder), std::vector<std::string>{"report.txt"});
  expectPageStayed();

  // The log (standard error here) says that one failed, without its name.
  ::kill(*app->shell(0ms), SIGTERM);
  ASSERT_TRUE(app->waitForEnd(30s));
  EXPECT_EQ(app->process().errors(), "quendrix: shell: a download did not complete\n");
  app.reset();
}

}  // namespace
}  // namespace quendrix::e2e
