/*
 * Checks when checkSandbox runs the launcher and when it answers from the record file, which holds
 * the key of the last successful trial. The fixture's launcher adds a line to a file on each run,
 * so trials() tells a fresh trial from a remembered answer. Later tests change the launcher, the
 * record or the relay and look at both the count and the record. The key's own text is checked
 * against small files that the last test writes and alters.
 */
#include "app/sandbox_trial.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace quendrix::app {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is closed when the statement ends and a script written
// this way can be run at once.
void write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::trunc) << text;
}

// A file that cannot be opened reads as empty text, so trials() is 0 before the first trial.
std::string read(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A launcher script of its own, which counts its trials in a file beside it.
class SandboxTrial : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char name[] = "/tmp/quendrix-trial-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder = name;
    launcher = folder / "bwrap";
    setLauncher(0);
    // The runtime folder is made with the record where it is missing.
    record = sandboxTrialRecord(folder / "runtime");
  }
  void TearDown() override { fs::remove_all(folder); }

  // The count lies in a separate file and survives a rewrite of the script. The mode is set here
  // because a file made by ofstream is not executable.
  void setLauncher(int status) {
    write(launcher, "#!/bin/sh\necho trial >> '" + (folder / "trials").string() + "'\nexit " +
                        std::to_string(status) + "\n");
    ::chmod(launcher.c_str(), 0755);
  }
  int trials() const {
    const std::string text = read(folder / "trials");
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }
  platform::WebSandbox sandbox() const { return {{launcher, "bubblewrap"}, {}, std::nullopt}; }

  fs::path folder;
  fs::path launcher;
  fs::path record;
};

TEST_F(SandboxTrial, ASuccessfulTrialIsKeptForTheBoot) {
  EXPECT_EQ(checkSandbox(sandbox(), record), std::nullopt);
  EXPECT_EQ(trials(), 1);
  EXPECT_EQ(read(record), *currentSandboxTrialKey(sandbox()));
  // The count stays at 1 after this second check, so its answer came from the record.
  EXPECT_EQ(checkSandbox(sandbox(), record), std::nullopt);
  EXPECT_EQ(trials(), 1);
  // The record's folder is the user's alone.
  struct stat status {};
  ASSERT_EQ(::stat(record.parent_path().c_str(), &status), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(SandboxTrial, AFailedTrialIsAlwaysMadeAgain) {
  setLauncher(1);
  EXPECT_TRUE(checkSandbox(sandbox(), record));
  EXPECT_TRUE(checkSandbox(sandbox(), record));
  EXPECT_EQ(trials(), 2);
  EXPECT_FALSE(fs::exists(record));
}

TEST_F(SandboxTrial, AChangedProgramIsTriedAgainAndItsFailureForgetsTheOldAnswer) {
  EXPECT_EQ(checkSandbox(sandbox(), record), std::nullopt);
  // "exit 71" is one byte longer than "exit 0"; "exit 1" would have left the size as it was.
  setLauncher(71);  // another size, another key
  const auto failure = checkSandbox(sandbox(), record);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->fault, SandboxFault::failed);
  EXPECT_EQ(trials(), 2);
  EXPECT_FALSE(fs::exists(record));
}

TEST_F(SandboxTrial, ARecordOfAnotherKeyOrNoneAtAllMeansATrial) {
  fs::create_directories(record.parent_path());
  write(record, "boot someone-else\n");
  EXPECT_EQ(checkSandbox(sandbox(), record), std::nullopt);
  EXPECT_EQ(trials(), 1);
  // Without a record file, as the benchmark's switch has it, every start makes the trial.
  EXPECT_EQ(checkSandbox(sandbox(), std::nullopt), std::nullopt);
  EXPECT_EQ(checkSandbox(sandbox(), std::nullopt), std::nullopt);
  // One trial for the foreign record and one for each of the two checks without a record.
  EXPECT_EQ(trials(), 3);
}

TEST_F(SandboxTrial, AMissingProgramIsNeverKept) {
  platform::WebSandbox withRelay = sandbox();
  withRelay.busRelay = platform::SandboxProgram{folder / "missing-proxy", "xdg-dbus-proxy"};
  // Without all its programs a sandbox has no key, so there is nothing that a record could hold.
  EXPECT_EQ(currentSandboxTrialKey(withRelay), std::nullopt);
  const auto failure = checkSandbox(withRelay, record);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->fault, SandboxFault::busRelayMissing);
  EXPECT_FALSE(fs::exists(record));
}

TEST_F(SandboxTrial, TheKeyNamesTheBootTheProgramsTheSwitchesAndTheConfinement) {
  const fs::path bootId = folder / "boot_id";
  const fs::path sysctls = folder / "sys";
  const fs::path self = folder / "self";
  write(bootId, "2f0c\n");
  fs::create_directories(sysctls / "user");
  write(sysctls / "user" / "max_user_namespaces", "100\n");
  fs::create_directories(self / "attr");
  write(self / "status", "Name:\tquendrix\nSeccomp:\t0\nSeccomp_filters:\t0\n");
  write(self / "attr" / "current", "unconfined\n");
  const auto key = currentSandboxTrialKey(sandbox(), bootId, sysctls, self);
  ASSERT_TRUE(key);
  EXPECT_TRUE(key->starts_with("boot 2f0c\nprogram "));
  // Only max_user_namespaces exists in the sysctl folder, so its two neighbours in the userns line
  // are dashes. The confinement line joins the Seccomp value, 0, with the text of attr/current.
  EXPECT_TRUE(key->ends_with(launcher.string() + "\nuserns - 100 -\nconfinement 0 unconfined\n"))
      << *key;
  // Each of them changes it.
  const auto changed = [&](const fs::path& file, const std::string& text) {
    // The old text is put back after the comparison, so each change is judged alone against the
    // first key.
    const std::string before = read(file);
    write(file, text);
    const bool differs = currentSandboxTrialKey(sandbox(), bootId, sysctls, self) != key;
    write(file, before);
    return differs;
  };
  EXPECT_TRUE(changed(bootId, "9e1a\n"));
  EXPECT_TRUE(changed(sysctls / "user" / "max_user_namespaces", "0\n"));
  // A filter that may refuse user namespaces, as a container or a test harness sets one.
  EXPECT_TRUE(changed(self / "status", "Seccomp:\t2\n"));
  EXPECT_TRUE(changed(self / "attr" / "current", "quendrix (enforce)\n"));
  // The name differs and the Seccomp_filters line is gone, but Seccomp is still 0, so the key
  // stays the same.
  EXPECT_FALSE(changed(self / "status", "Name:\tother\nSeccomp:\t0\n"));
  EXPECT_EQ(currentSandboxTrialKey(sandbox(), folder / "no-boot-id", sysctls, self), std::nullopt);
  // Where the confinement cannot be read, the key says so and still holds.
  EXPECT_TRUE(currentSandboxTrialKey(sandbox(), bootId, sysctls, folder / "no-self")
                  ->ends_with("confinement - -\n"));
  // The two programs differ only in their last number, 2 against 3, and that is enough for another
  // key.
  EXPECT_NE(sandboxTrialKey("b", {{"/usr/bin/bwrap", 1, 2}}, {}, "0 -"),
            sandboxTrialKey("b", {{"/usr/bin/bwrap", 1, 3}}, {}, "0 -"));
}

}  // namespace
}  // namespace quendrix::app
