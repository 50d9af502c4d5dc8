/*
 * Checks replaceOwnFile on real folders: what it creates and with which modes, which folders it
 * refuses, and how it treats a link where the file belongs. An empty result means success,
 * otherwise it holds the failure's text. The fixture gives each test a fresh base to write under
 * and a second folder, elsewhere, that the links lead to, so a write that followed a link would
 * show there.
 */
#include "runtime/own_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace quendrix::runtime {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Looks at the path itself, not at what a link leads to. The mask drops the file type and keeps
// the permission bits: 0100600 becomes 0600. A path that cannot be examined gives 0.
unsigned mode(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

class OwnFile : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(root);
    fs::create_directories(base);
    fs::create_directories(elsewhere);
  }
  void TearDown() override { fs::remove_all(root); }

  // Each test's own: the tests run side by side.
  const fs::path root =
      fs::temp_directory_path() / ("quendrix-own-file-test-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Built from root, so it has to be declared after it: members are initialized in the order of
  // their declaration.
  const fs::path base = root / "runtime";
  const fs::path elsewhere = root / "elsewhere";
  // Two folders above the file, so that a test can put an obstacle at either level.
  const fs::path relative = fs::path("quendrix") / "fontconfig" / "fonts.conf";
};

TEST_F(OwnFile, TheFoldersAreMadeTheShellsOwnAndTheFileIsReplacedWhole) {
  ASSERT_EQ(replaceOwnFile(base, relative, "old"), std::nullopt);
  ASSERT_EQ(replaceOwnFile(base, relative, "new"), std::nullopt);
  EXPECT_EQ(read(base / relative), "new");
  EXPECT_EQ(mode(base / "quendrix"), 0700u);
  EXPECT_EQ(mode(base / "quendrix" / "fontconfig"), 0700u);
  EXPECT_EQ(mode(base / relative), 0600u);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(base / "quendrix" / "fontconfig"),
                          fs::directory_iterator()),
            1);
  // A base that is not there yet is made.
  EXPECT_EQ(replaceOwnFile(root / "cache" / "deep", relative, "text"), std::nullopt);
  EXPECT_EQ(read(root / "cache" / "deep" / relative), "text");
}

TEST_F(OwnFile, AFolderThatIsALinkOrNoFolderOrAnotherUsersIsRefused) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& place)> make;
    bool rootOnly;
  } cases[] = {
      {"a link to a folder",
       [&](const fs::path& place) { fs::create_directory_symlink(elsewhere, place); }, false},
      {"a link to nothing",
       [&](const fs::path& place) { fs::create_directory_symlink(elsewhere / "none", place); },
       false},
      {"a file", [](const fs::path& place) { std::ofstream(place) << "x"; }, false},
      {"another user's folder",
       [](const fs::path& place) {
         fs::create_directory(place);
         ASSERT_EQ(::chown(place.c_str(), 65534, 65534), 0);
       },
       true},
  };
  for (const Case& entry : cases) {
    for (const fs::path& level : {fs::path("quendrix"), fs::path("quendrix") / "fontconfig"}) {
      SCOPED_TRACE(std::string(entry.name) + " at " + level.string());
      // Only root can give a folder away, so that case is passed over for other users.
      if (entry.rootOnly && ::geteuid() != 0) {
        continue;
      }
      fs::remove_all(base);
      fs::remove_all(elsewhere);
      // Only the folders above the level are made. For "quendrix" that is base alone; for
      // "quendrix/fontconfig" it is also a proper "quendrix", so the refusal has to come from the
      // second level.
      fs::create_directories(base / level.parent_path());
      fs::create_directories(elsewhere);
      entry.make(base / level);
      const auto failure = replaceOwnFile(base, relative, "text");
      ASSERT_TRUE(failure);
      // The message has to name the refused folder, which shows that the call failed at this level
      // and not at another.
      EXPECT_NE(failure->find((base / level).string()), std::string::npos) << *failure;
      EXPECT_TRUE(fs::is_empty(elsewhere));
      // symlink_status does not follow a link at the file's place, so even one leading nowhere
      // would count as something left there.
      EXPECT_FALSE(fs::exists(fs::symlink_status(base / relative)));
    }
  }
}

TEST_F(OwnFile, AFolderOfItsOwnIsClosedToOthersAndALinkAtTheFilesPlaceIsReplaced) {
  fs::create_directories(base / "quendrix" / "fontconfig");
  // Opened to everyone on purpose: the call has to bring an existing folder back to 0700, not just
  // create new ones that way.
  fs::permissions(base / "quendrix", fs::perms::all);
  fs::create_symlink(elsewhere / "target", base / relative);
  std::ofstream(elsewhere / "target") << "theirs";
  ASSERT_EQ(replaceOwnFile(base, relative, "ours"), std::nullopt);
  EXPECT_EQ(mode(base / "quendrix"), 0700u);
  EXPECT_FALSE(fs::is_symlink(base / relative));
  EXPECT_EQ(read(base / relative), "ours");
  // The link was replaced, not written through, so its former target keeps its text.
  EXPECT_EQ(read(elsewhere / "target"), "theirs");
}

}  // namespace
}  // namespace quendrix::runtime
