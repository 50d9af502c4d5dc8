#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/process.h"
#include "runtime/resource_folder.h"
#include "tests/support/current_environment.h"

namespace quendrix {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
using namespace std::chrono_literals;

// bin/quendrix copied into a temporary folder beside share/quendrix, whose node and engine are
// links to the system's node and the demo engine; and an empty folder to serve as home.
class Installation {
 public:
  Installation() {
    root_ = fs::temp_directory_path() / ("quendrix-heartbeat-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "app" / "bin");
    fs::create_directories(resources() / "node" / "bin");
    fs::create_directories(home());
    fs::permissions(home(), fs::perms::owner_all);
    fs::copy_file(fs::path(QUENDRIX_BINARY_DIR) / "bin" / "quendrix", shell());
    fs::create_symlink(QUENDRIX_TEST_NODE, resources() / "node" / "bin" / "node");
    fs::create_symlink(fs::path(QUENDRIX_SOURCE_DIR) / "demo" / "engine", resources() / "engine");
  }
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

std::vector<json::object> readJournal(const fs::path& path) {
  std::vector<json::object> entries;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    boost::system::error_code error;
    auto value = json::parse(line, error);
    if (!error && value.is_object())
      entries.push_back(value.as_object());
  }
  return entries;
}

bool isTrue(const json::object& entry, const char* key) {
  auto* value = entry.if_contains(key);
  return value && value->is_bool() && value->as_bool();
}

// The process whose command line is exactly node, the script and "agent".
std::optional<pid_t> findEngine(const fs::path& script) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(in, argument, '\0'))
      arguments.push_back(argument);
    if (arguments.size() == 3 && arguments[1] == script.string() && arguments[2] == "agent") {
      return pid_t(std::stoi(name));
    }
  }
  return std::nullopt;
}

std::string commandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
      output.append(buffer, n);
    ::pclose(pipe);
  }
  return output;
}

// The shell takes the home folder from the password database, not from HOME, so the run gets
// its throwaway home by a private mount over that folder.
TEST(EngineHeartbeat, RoundTripsThroughTheBridgeAndTheKeyringThenEndsOnSigterm) {
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
    GTEST_SKIP() << "needs the session bus and keyring of tools/test-session";
  }
  ASSERT_STRNE(QUENDRIX_TEST_NODE, "") << "node is missing (Debian package nodejs)";
  ASSERT_STRNE(QUENDRIX_TEST_BWRAP, "") << "bwrap is missing (Debian package bubblewrap)";
  const fs::path realHome = runtime::homeFolder();
  ASSERT_NE(realHome, fs::path("/")) << "this user has no home folder to stand in for";
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);

  Installation installation;
  runtime::Task shell;
  shell.setExecutable(QUENDRIX_TEST_BWRAP);
  shell.setArguments({"--dev-bind", "/", "/", "--bind", installation.home().string(),
                      realHome.string(), "--die-with-parent", installation.shell().string(),
                      "--background"});
  shell.setEnvironment(testing::currentEnvironment());
  shell.setStandardInput(runtime::NullDevice{});
  auto output = runtime::Pipe::make();
  shell.setStandardOutput(output);
  shell.setStandardError(output);

  std::mutex mutex;
  std::condition_variable changed;
  std::string shellOutput;
  std::optional<runtime::Termination> ended;
  output->readEnd().setReadabilityHandler([&](std::span<const std::byte> chunk) {
    std::lock_guard lock(mutex);
    shellOutput.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
  });
  shell.setTerminationHandler([&](runtime::Termination termination) {
    std::lock_guard lock(mutex);
    ended = termination;
    changed.notify_all();
  });
  ASSERT_EQ(shell.launch(), std::nullopt);
  auto stopEverything = [&] {
    if (auto engine = findEngine(installation.script()))
      ::kill(*engine, SIGKILL);
    shell.terminate();
    std::unique_lock lock(mutex);
    changed.wait_for(lock, 10s, [&] { return ended.has_value(); });
  };

  // The first beat comes right after the start; the keyring may take a moment on first use.
  bool beat = false;
  for (auto deadline = std::chrono::steady_clock::now() + 30s;
       !beat && std::chrono::steady_clock::now() < deadline;) {
    for (const auto& entry : readJournal(installation.journal())) {
      if (entry.if_contains("event") && entry.at("event") == "agent-heartbeat") {
        ASSERT_TRUE(isTrue(entry, "ok")) << json::serialize(entry);
        ASSERT_TRUE(isTrue(entry, "matches")) << json::serialize(entry);
        beat = true;
      }
    }
    {
      std::lock_guard lock(mutex);
      if (ended)
        break;
    }
    std::this_thread::sleep_for(50ms);
  }
  if (!beat) {
    stopEverything();
    std::lock_guard lock(mutex);
    FAIL() << "no heartbeat in " << installation.journal() << "; shell output: " << shellOutput;
  }

  // The secret is in the real keyring, under the shell's service.
  EXPECT_NE(commandOutput("secret-tool lookup service quendrix.app account agent-heartbeat"), "");

  auto engine = findEngine(installation.script());
  if (!engine)
    stopEverything();
  ASSERT_TRUE(engine) << "the engine process was not found";
  ASSERT_EQ(::kill(*engine, SIGTERM), 0);
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return ended.has_value(); }))
        << "the shell did not end after its engine";
    EXPECT_EQ(ended->reason, runtime::TerminationReason::exit);
    EXPECT_EQ(ended->status, 0);
    EXPECT_EQ(shellOutput, "");
  }
  const auto entries = readJournal(installation.journal());
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().at("event"), "engine-stopped");
  EXPECT_EQ(entries.back().at("reason"), "SIGTERM");
  // Nothing was left behind for this process to reap.
  int status;
  EXPECT_LE(::waitpid(-1, &status, WNOHANG), 0);
}

}  // namespace
}  // namespace quendrix
