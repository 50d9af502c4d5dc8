/*
 * Checks the path of a download from a suggested name to a finished file. downloadFileName reduces
 * the suggestion to a plain name and downloadPanelSettings picks the folder to offer.
 * prepareDownload then creates a temporary file beside the chosen target, and either
 * completeDownload moves it into place or abandonDownload removes it. The file tests work in a
 * fresh folder that already holds an older report.txt.
 */
#include "webhost/downloads.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "text/utf8.h"

namespace quendrix::webhost {
namespace {

namespace fs = std::filesystem;

TEST(DownloadFileName, KeepsOnlyANameAServerCannotTurnIntoAPath) {
  // What follows the last slash is the name. If that is empty, a dot, two dots or malformed UTF-8,
  // the name download is used instead; each control character, 7F included, becomes one
  // underscore.
  const struct {
    std::string suggested;
    std::string name;
  } cases[] = {
      {"report.txt", "report.txt"},
      {"Bericht \xc3\xbc.pdf", "Bericht \xc3\xbc.pdf"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"folder/", "download"},
      {"", "download"},
      {".", "download"},
      {"..", "download"},
      {"a\\..\\b", "a\\..\\b"},  // a backslash is part of a name here
      {"tab\there\nline", "tab_here_line"},
      {"bell\x7f", "bell_"},
      {"bad \xff bytes", "download"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(downloadFileName(c.suggested), c.name) << c.suggested;
  }
  // Cut to what a name can hold, never inside a character.
  std::string longName;
  for (int i = 0; i < 200; ++i) {
    longName += "\xc3\xa9";
  }
  // The 200 two-byte characters make 400 bytes. A cut at 255 would split one, so 254 is the
  // longest valid result, and the lower bound catches a cut that takes away too much.
  const std::string cut = downloadFileName(longName);
  EXPECT_LE(cut.size(), 255u);
  EXPECT_GE(cut.size(), 254u);
  EXPECT_TRUE(text::isValidUtf8(cut));
}

TEST(DownloadPanel, StartsInTheDownloadFolderOrElseAtHome) {
  const fs::path existing = fs::temp_directory_path();
  EXPECT_EQ(downloadPanelSettings("a/b.txt", existing, "/home/someone"),
            (platform::SavePanelSettings{"b.txt", existing}));
  // A folder that does not exist counts like no folder at all, and both lead to the home path as
  // given.
  EXPECT_EQ(downloadPanelSettings("b.txt", existing / "quendrix-no-such-folder", "/home/someone"),
            (platform::SavePanelSettings{"b.txt", fs::path("/home/someone")}));
  EXPECT_EQ(downloadPanelSettings("b.txt", std::nullopt, "/home/someone"),
            (platform::SavePanelSettings{"b.txt", fs::path("/home/someone")}));
}

class DownloadFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "quendrix-download-files.XXXXXX").string();
    // mkdtemp writes the random part over the X characters, so it needs a writable string, and
    // name holds the real path only after the call.
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    folder = name;
    std::ofstream(folder / "report.txt") << "old";
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Counts direct entries only, so taken counts as one whatever it contains.
  std::size_t count() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
  }
  fs::path folder;
};

TEST_F(DownloadFilesTest, TheTemporaryFileIsHiddenBesideTheTargetAndTakesItsPlaceInOneStep) {
  const auto files = prepareDownload(folder / "report.txt");
  ASSERT_TRUE(files);
  EXPECT_EQ(files->target, folder / "report.txt");
  EXPECT_EQ(files->temporary.parent_path(), folder);
  const std::string name = files->temporary.filename().string();
  EXPECT_TRUE(name.starts_with(temporaryPrefix(files->target))) << name;
  // The 6 are the random characters after the prefix.
  EXPECT_EQ(name.size(), temporaryPrefix(files->target).size() + 6);
  // The temporary file exists, still empty, as soon as prepareDownload returns, while the target
  // keeps its old content until completion.
  EXPECT_EQ(fs::file_size(files->temporary), 0u);
  EXPECT_EQ(read(folder / "report.txt"), "old");
  // Each download of the same name gets a file of its own.
  const auto second = prepareDownload(folder / "report.txt");
  ASSERT_TRUE(second);
  EXPECT_NE(second->temporary, files->temporary);
  // Removed here so that the final count sees only the finished target.
  abandonDownload(*second);

  // The stream is a temporary, closed at the end of this statement, so the text is written out
  // before the file is moved.
  std::ofstream(files->temporary) << "new";
  EXPECT_TRUE(completeDownload(*files));
  EXPECT_EQ(read(folder / "report.txt"), "new");
  EXPECT_EQ(count(), 1u);
}

TEST_F(DownloadFilesTest, AnAbandonedOrUnplaceableDownloadLeavesOnlyWhatWasThere) {
  const auto files = prepareDownload(folder / "report.txt");
  ASSERT_TRUE(files);
  std::ofstream(files->temporary) << "ne";
  abandonDownload(*files);
  EXPECT_EQ(read(folder / "report.txt"), "old");
  EXPECT_EQ(count(), 1u);

  // The target became a folder meanwhile: it stays, and so does nothing else.
  fs::create_directory(folder / "taken");
  fs::create_directory(folder / "taken" / "inside");
  // Preparing needs only the parent folder, so it succeeds; a file cannot be renamed over a
  // folder, so completing fails. The count of 2, report.txt and taken, shows that the temporary
  // file was removed too.
  const auto blocked = prepareDownload(folder / "taken");
  ASSERT_TRUE(blocked);
  EXPECT_FALSE(completeDownload(*blocked));
  EXPECT_TRUE(fs::is_directory(folder / "taken" / "inside"));
  EXPECT_EQ(count(), 2u);

  // A target whose parent is missing, or that names no folder, is refused before any file is
  // created.
  EXPECT_FALSE(prepareDownload(folder / "missing" / "report.txt"));
  EXPECT_FALSE(prepareDownload("report.txt"));
  EXPECT_EQ(count(), 2u);
}

TEST(TemporaryPrefix, LeavesRoomForTheRandomPartInAnyName) {
  EXPECT_EQ(temporaryPrefix("/x/report.txt"), ".report.txt.download-");
  const std::string longest(255, 'n');
  // The name part is shortened to make room: the prefix may take 249 bytes, which with 6 random
  // characters gives the 255 a file name can hold.
  EXPECT_EQ(temporaryPrefix("/x/" + longest).size() + 6, 255u);
}

}  // namespace
}  // namespace quendrix::webhost
