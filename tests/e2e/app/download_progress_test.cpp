// A long download shows itself: its progress in the title bar while it runs, a notification
// when it is done; quitting while one runs asks first, and the question goes with the download.

#include <filesystem>
#include <fstream>

#include "tests/e2e/app/notification_test.h"
#include "tests/support/folder_contents.h"
#include "tests/support/poll.h"

namespace quendrix::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::namesIn;
using testing::pollUntil;

// 40 MiB, 41,943,040 bytes.
constexpr std::size_t bigSize = 40u << 20;

// Prepares a session in which big.bin can be downloaded into a known folder. The served file, the
// user-dirs.dirs entry and the folder itself are all in place before launch(), so the app finds
// them from its start.
class DownloadProgress : public NotificationTest {
 protected:
  void SetUp() override {
    NotificationTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) {
      return;
    }
    layOut("downloads");
    std::ofstream(files() / "big.bin", std::ios::binary) << std::string(bigSize, 'x');
    std::ofstream(session().configFolder() / "user-dirs.dirs")
        << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
    downloadFolder = session().home() / "Downloads";
    fs::create_directories(downloadFolder);
    launch();
  }
  // Starts the slow download and saves it under its own name in the download folder.
  void startDownload() {
    ASSERT_TRUE(keyboard().focus(window.id));
    ASSERT_TRUE(keyboard().press("l"));
    std::optional<TopWindow> dialog;
    ASSERT_TRUE(pollUntil(
        [&] {
          const auto dialogs = windowsOfType("dialog");
          dialog = dialogs.empty() ? std::nullopt : std::optional(dialogs.front());
          return dialog.has_value();
        },
        30s));
    ASSERT_TRUE(keyboard().focus(dialog->id));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(keyboard().press("Return"));
    // Returns once the dialog has closed, not when the file is complete, so the callers go on
    // while the transfer may still be running.
    ASSERT_TRUE(pollUntil([&] { return windowsOfType("dialog").empty(); }, 30s));
  }
  // The title bar right of the menus, left of the window's buttons.
  Rect indicatorArea() const {
    // In a frame 1100 wide the area starts 320 from the left, is 620 wide and ends 160 before the
    // right edge.
    return {window.frame.x + 320, window.frame.y + 8, window.frame.width - 480, 36};
  }

  fs::path downloadFolder;
};

TEST_F(DownloadProgress, ARunningDownloadShowsItsProgressThenANotification) {
  const Image before = capture("before");
  const auto titleBarPixels = [&](const Image& image) {
    // The ground colour comes from the corner of the area in the image taken before the download,
    // and later images are measured against that same colour. The window must therefore keep its
    // place and its title bar colour throughout the test.
    const Rgb ground = before.at(indicatorArea().x, indicatorArea().y);
    return image.count(indicatorArea(), [&](Rgb pixel) { return distance(pixel, ground) > 60; });
  };
  // A count of zero here is what lets the later counts be put down to the download.
  ASSERT_EQ(titleBarPixels(before), 0) << "the title bar shows something already";
  startDownload();
  const Image during = waitForScreen(
      [&](const Image& image) { return titleBarPixels(image) > 200; }, 20s, "progress");
  EXPECT_GT(titleBarPixels(during), 200) << "no progress in the title bar";

  const auto done = serverLine("notify ");
  ASSERT_TRUE(done) << server().text();
  EXPECT_NE(done->find("|Download complete|big.bin|"), std::string::npos) << *done;
  EXPECT_NE(done->find("Show in Folder"), std::string::npos) << *done;
  EXPECT_EQ(fs::file_size(downloadFolder / "big.bin"), bigSize);
  // Each poll takes a new capture, because the indicator may go a little after the notification
  // comes.
  EXPECT_TRUE(pollUntil([&] { return titleBarPixels(capture()) == 0; }, 10s))
      << "the indicator stayed after the end";
}

TEST_F(DownloadProgress, QuittingDuringADownloadAsksAndStayKeepsItGoing) {
  startDownload();
  ASSERT_TRUE(keyboard().focus(window.id));
  ASSERT_TRUE(keyboard().press("ctrl+q"));
  std::optional<TopWindow> question;
  ASSERT_TRUE(pollUntil(
      [&] {
        const auto dialogs = windowsOfType("dialog");
        question = dialogs.size() == 1 ? std::optional(dialogs.front()) : std::nullopt;
        return question.has_value();
      },
      20s))
      << "no question before quitting";
  // Not settled: the progress in the title bar moves until the download ends, and the question
  // goes with it.
  std::this_thread::sleep_for(300ms);
  // Escape answers with the default, Stay.
  ASSERT_TRUE(keyboard().focus(question->id));
  ASSERT_TRUE(keyboard().press("Escape"));
  ASSERT_TRUE(pollUntil([&] { return windowsOfType("dialog").empty(); }, 20s));
  EXPECT_TRUE(app->process().running()) << "Stay quit the app";
  const auto done = serverLine("notify ");
  ASSERT_TRUE(done) << "the download did not go on:\n" << server().text();
  EXPECT_NE(done->find("|Download complete|big.bin|"), std::string::npos) << *done;
}

TEST_F(DownloadProgress, TheQuestionGoesWhenTheDownloadEndsAndTheQuitGoesOn) {
  startDownload();
  ASSERT_TRUE(keyboard().focus(window.id));
  ASSERT_TRUE(keyboard().press("ctrl+q"));
  ASSERT_TRUE(pollUntil([&] { return windowsOfType("dialog").size() == 1; }, 20s))
      << "no question before quitting";
  // Nobody answers; the download ends by itself.
  ASSERT_TRUE(serverLine("notify ")) << server().text();
  EXPECT_TRUE(pollUntil([&] { return windowsOfType("dialog").empty(); }, 10s))
      << "the question outlived the download";
  EXPECT_TRUE(pollUntil([&] { return !app->process().running(); }, 20s))
      << "the quit did not go on";
  EXPECT_EQ(fs::file_size(downloadFolder / "big.bin"), bigSize);
}

}  // namespace
}  // namespace quendrix::e2e
