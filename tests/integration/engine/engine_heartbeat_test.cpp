/*
 * Runs the built shell with the demo engine under the system's node and follows one heartbeat to
 * its end. The test starts the shell with a temporary HOME, then polls the journal below that
 * folder until an agent-heartbeat entry appears, and looks the secret up in the keyring. It then
 * finds the engine by its command line, sends it SIGTERM, and expects the shell to end by itself
 * with status 0. The process makes itself the adopter of orphans before the launch, so that the
 * last check can see an engine nobody reaped.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/process.h"
#include "tests/support/child_process.h"
#include "tests/support/current_environment.h"
#include "tests/support/process_table.h"

namespace quendrix {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
using namespace std::chrono_literals;

// bin/quendrix copied into a temporary folder beside share/quendrix, whose node and engine are
// links to the system's node and the demo engine; and an empty folder to serve as home.
class Installation {
 public:
  // The process id in the name keeps runs side by side apart, and removing the folder first clears
  // what an earlier process with the same id left. The folders come before the copy and the links,
  // as neither of those makes its parent folders.
  Installation() {
    root_ = fs::temp_directory_path() / ("quendrix-heartbeat-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "app" / "bin");
    fs::create_directories(resources() / "node" / "bin");
    fs::create_directories(home());
    fs::permissions(home(), fs::perms::owner_all);
    fs::copy_file(fs::path(QUENDRIX_BINARY_DIR) / "bin" / "quendrix", shell());
    fs::create_symlink(QUENDRIX_TEST_NODE, resources() / "node" / "bin" / "node");
    // The whole folder is linked, so script() is a path through the link. findEngine compares that
    // unresolved spelling with the engine's arguments.
    fs::create_symlink(fs::path(QUENDRIX_SOURCE_DIR) / "demo" / "engine", resources() / "engine");
  }
  // Links are removed as links, so the system's node and the demo engine in the source tree stay.
  ~Installation() { fs::remove_all(root_); }

  fs::path shell() const { return root_ / "app" / "bin" / "quendrix"; }
  fs::path resources() const { return root_ / "app" / "share" / "quendrix"; }
  fs::path script() const { return resources() / "engine" / "bin" / "quendrix.js"; }
  fs::path home() const { return root_ / "home"; }
  fs::path journal() const {
    return home() / ".local" / "state" / "quendrix-demo" / "activity.jsonl";
  }

 private:
  fs::path root_;
};

// A journal that does not exist yet gives an empty list, and a line that does not parse, such as
// one still being written, is skipped. That lets the test poll while entries are being added.
std::vector<json::object> readJournal(const fs::path& path) {
  std::vector<json::object> entries;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    boost::system::error_code error;
    auto value = json::parse(line, error);
    if (!error && value.is_object()) {
      entries.push_back(value.as_object());
    }
  }
  return entries;
}

// False for a missing key and for a value that is no boolean, where at() and as_bool() would
// throw.
bool isTrue(const json::object& entry, const char* key) {
  auto* value = entry.if_contains(key);
  return value && value->is_bool() && value->as_bool();
}

// The process whose command line is exactly node, the script and "agent".
std::optional<pid_t> findEngine(const fs::path& script) {
  for (const pid_t pid : testing::allProcesses()) {
    const auto arguments = testing::commandLine(pid);
    // The first argument is counted but not compared. The script's path holds this test's process
    // id, so an engine of another run does not match.
    if (arguments.size() == 3 && arguments[1] == script.string() && arguments[2] == "agent") {
      return pid;
    }
  }
  return std::nullopt;
}

// The run's home is a throwaway folder, given as HOME.
TEST(EngineHeartbeat, RoundTripsThroughTheBridgeAndTheKeyringThenEndsOnSigterm) {
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
    GTEST_SKIP() << "needs the session bus and keyring of tools/test-session";
  }
  ASSERT_STRNE(QUENDRIX_TEST_NODE, "") << "node is missing (Debian package nodejs)";
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);

  Installation installation;
  auto environment = testing::currentEnvironment();
  environment["HOME"] = installation.home().string();
  testing::ChildProcess shell(installation.shell().string(), {"--background"}, environment);
  ASSERT_EQ(shell.launchError(), std::nullopt);
  const auto shellOutput = [&] { return shell.output() + shell.errors(); };
  // For the failure paths: called before a fatal check returns from the test, while the child and
  // the folder still exist.
  auto stopEverything = [&] {
    if (auto engine = findEngine(installation.script())) {
      ::kill(*engine, SIGKILL);
    }
    shell.signal(SIGTERM);
    shell.waitForEnd(10s);
  };

  // The first beat comes right after the start; the keyring may take a moment on first use.
  bool beat = false;
  // Each pass reads the journal again from its start. The loop ends with a beat, after 30 s, or
  // early once the shell is no longer running.
  for (auto deadline = std::chrono::steady_clock::now() + 30s;
       !beat && std::chrono::steady_clock::now() < deadline;) {
    for (const auto& entry : readJournal(installation.journal())) {
      if (entry.if_contains("event") && entry.at("event") == "agent-heartbeat") {
        // A beat that reports failure ends the test at once instead of waiting for a better one.
        ASSERT_TRUE(isTrue(entry, "ok")) << json::serialize(entry);
        ASSERT_TRUE(isTrue(entry, "matches")) << json::serialize(entry);
        beat = true;
      }
    }
    if (!shell.running()) {
      break;
    }
    std::this_thread::sleep_for(50ms);
  }
  if (!beat) {
    stopEverything();
    FAIL() << "no heartbeat in " << installation.journal() << "; shell output: " << shellOutput();
  }

  // The secret is in the real keyring, under the shell's service.
  EXPECT_NE(testing::runTool("secret-tool",
                             {"lookup", "service", "quendrix.app", "account", "agent-heartbeat"},
                             testing::currentEnvironment())
                .output,
            "");

  auto engine = findEngine(installation.script());
  if (!engine) {
    stopEverything();
  }
  ASSERT_TRUE(engine) << "the engine process was not found";
  // The signal goes to the engine alone, so the shell's end below has to follow from its engine's.
  ASSERT_EQ(::kill(*engine, SIGTERM), 0);
  const auto ended = shell.waitForEnd(10s);
  ASSERT_TRUE(ended) << "the shell did not end after its engine";
  EXPECT_EQ(ended->reason, runtime::TerminationReason::exit);
  EXPECT_EQ(ended->status, 0);
  shell.waitForClose(5s);
  EXPECT_EQ(shellOutput(), "");
  // Read afresh after the shell has ended, so the last entry is the engine's farewell and not a
  // beat.
  const auto entries = readJournal(installation.journal());
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().at("event"), "engine-stopped");
  EXPECT_EQ(entries.back().at("reason"), "SIGTERM");
  // Nothing was left behind for this process to reap.
  int status;
  // A positive result would be the id of an ended child collected only now.
  EXPECT_LE(::waitpid(-1, &status, WNOHANG), 0);
}

}  // namespace
}  // namespace quendrix
