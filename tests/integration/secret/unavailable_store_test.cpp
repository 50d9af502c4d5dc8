#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "keychain/keychain_store.h"
#include "tests/integration/secret/keyring_fixtures.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// No store call waits longer outside prompts, against 25 s for a D-Bus call left to itself.
constexpr long kBoundMs = 5000;

struct ProbeLine {
  std::string operation;
  keychain::Status status = 1;
  long milliseconds = 0;
  std::string data;
};

ProbeLine parse(const std::string& line) {
  ProbeLine parsed;
  std::istringstream in(line);
  in >> parsed.operation >> parsed.status >> parsed.milliseconds;
  in >> std::ws;
  std::getline(in, parsed.data);
  return parsed;
}

// Runs the store calls in a process of its own with `environment`, as the shell would meet it.
std::vector<ProbeLine> probe(const runtime::Environment& environment,
                             const std::vector<std::string>& operations,
                             const std::string& service = "quendrix.app") {
  std::vector<std::string> arguments{service};
  arguments.insert(arguments.end(), operations.begin(), operations.end());
  ChildProcess program(SECRET_STORE_PROBE, arguments, environment, {.keepInputOpen = true});
  std::vector<ProbeLine> lines;
  while (auto line = program.nextLine(60s)) {
    lines.push_back(parse(*line));
  }
  EXPECT_EQ(program.waitForExit(), 0);
  return lines;
}

bool failure(keychain::Status status) {
  return status != keychain::statusSuccess && status != keychain::statusItemNotFound;
}

const std::vector<std::string> everyCall = {"add:a:value",  "update:a:value", "copy:a", "remove:a",
                                            "copy-login:a", "remove-login:a", "list"};

void expectPromptFailures(const std::vector<ProbeLine>& lines, const std::string& setting) {
  ASSERT_EQ(lines.size(), everyCall.size()) << setting;
  for (const auto& line : lines) {
    EXPECT_TRUE(failure(line.status)) << setting << ": " << line.operation << " " << line.status;
    EXPECT_LT(line.milliseconds, kBoundMs) << setting << ": " << line.operation;
    std::cout << setting << ": " << line.operation << " failed with " << line.status << " in "
              << line.milliseconds << " ms\n";
  }
}

// A folder with a dbus-launch that only leaves a mark, first on PATH: GLib runs that program
// when it launches a session bus for a display.
class FakeBusLauncher {
 public:
  FakeBusLauncher()
      : root_(fs::temp_directory_path() / ("quendrix-launcher-" + uniqueService("x"))) {
    fs::create_directories(root_);
    const auto script = root_ / "dbus-launch";
    std::ofstream(script) << "#!/bin/sh\ntouch '" << mark().string() << "'\nexit 1\n";
    ::chmod(script.c_str(), 0755);
  }
  ~FakeBusLauncher() { fs::remove_all(root_); }
  std::string path() const { return root_.string() + ":" + environmentWith()["PATH"]; }
  fs::path mark() const { return root_ / "launched"; }

 private:
  fs::path root_;
};

TEST(UnavailableSecretStore, NoSessionBusFailsEveryCallWithoutStartingOne) {
  FakeBusLauncher launcher;
  const std::vector<std::pair<std::string, std::string>> settings = {
      {"no address", ""},
      {"autolaunch address", "autolaunch:"},
      {"address of no bus", "unix:path=/nonexistent/quendrix/bus"},
  };
  for (const auto& [setting, address] : settings) {
    const auto environment = environmentWith(
        {{"DBUS_SESSION_BUS_ADDRESS", address}, {"DISPLAY", ":93"}, {"PATH", launcher.path()}});
    expectPromptFailures(probe(environment, everyCall), setting);
  }
  EXPECT_FALSE(fs::exists(launcher.mark())) << "a session bus was launched";
}

// The private bus has the standard session configuration, so the keyring daemon is
// activatable on it: the store must fail without having it started.
TEST(UnavailableSecretStore, NoSecretServiceOnTheBusFailsAtOnceAndActivatesNothing) {
  if (auto missing = missingKeyringSession()) {
    FAIL() << *missing;
  }
  PrivateSession session;
  ASSERT_TRUE(session.started());
  expectPromptFailures(probe(session.environment(), everyCall), "no secret service");
  EXPECT_FALSE(session.secretServiceOwned()) << "the store had a keyring daemon activated";
}

// A locked collection is unlocked through the keyring's prompt. Without a display the prompt
// cannot be shown: every call then fails at once, and nothing is read or changed.
TEST(UnavailableSecretStore, LockedCollectionWhosePromptCannotShowReadsAndChangesNothing) {
  if (auto missing = missingKeyringSession()) {
    FAIL() << *missing;
  }
  PrivateSession session;
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.startKeyring());
  auto lines = probe(session.environment(), {"add:a:value"});
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].status, keychain::statusSuccess);
  ASSERT_TRUE(secretToolStore("old", {"service", "quendrix.app", "account", "l"}, "old value",
                              session.environment()));
  ASSERT_TRUE(session.lockLoginCollection());

  lines = probe(session.environment(), {"copy:a", "copy-login:l", "list", "add:b:value",
                                        "update:a:new", "remove:a", "remove-login:l"});
  ASSERT_EQ(lines.size(), 7u);
  for (const auto& line : lines) {
    EXPECT_NE(line.status, keychain::statusSuccess) << line.operation;
    EXPECT_TRUE(line.data.empty() || line.data == "0") << line.operation;
    EXPECT_LT(line.milliseconds, kBoundMs) << line.operation;
    std::cout << "locked: " << line.operation << " " << line.status << " in " << line.milliseconds
              << " ms\n";
  }
}

// A store outlives a keyring daemon: calls fail while none runs and work again with the next.
TEST(UnavailableSecretStore, StoreFollowsTheKeyringDaemonAway) {
  if (auto missing = missingKeyringSession()) {
    FAIL() << *missing;
  }
  PrivateSession session;
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.startKeyring());
  ChildProcess program(
      SECRET_STORE_PROBE,
      {"quendrix.app", "add:a:value", "copy:a", "wait", "copy:a", "wait", "copy:a"},
      session.environment(), {.keepInputOpen = true});
  ASSERT_TRUE(program.started());
  auto line = program.nextLine();
  ASSERT_TRUE(line);
  EXPECT_EQ(parse(*line).status, keychain::statusSuccess);
  line = program.nextLine();
  ASSERT_TRUE(line);
  EXPECT_EQ(parse(*line).data, "value");

  session.stopKeyring();
  ASSERT_FALSE(session.secretServiceOwned());
  ASSERT_TRUE(program.send(""));
  ASSERT_TRUE(program.nextLine());  // the wait
  line = program.nextLine();
  ASSERT_TRUE(line);
  const auto gone = parse(*line);
  EXPECT_TRUE(failure(gone.status)) << gone.status;
  EXPECT_LT(gone.milliseconds, kBoundMs);
  EXPECT_FALSE(session.secretServiceOwned()) << "the store had a keyring daemon activated";

  ASSERT_TRUE(session.startKeyring());
  ASSERT_TRUE(program.send(""));
  ASSERT_TRUE(program.nextLine());  // the wait
  line = program.nextLine();
  ASSERT_TRUE(line);
  EXPECT_EQ(parse(*line).status, keychain::statusSuccess);
  EXPECT_EQ(parse(*line).data, "value");
  EXPECT_EQ(program.waitForExit(), 0);
}

// The store shares the process's session bus connection; losing the bus must fail the calls,
// not end the process (agent mode exits 0 whatever happens, and a window keeps running).
TEST(UnavailableSecretStore, ABusThatGoesAwayFailsCallsAndEndsNothing) {
  if (auto missing = missingKeyringSession()) {
    FAIL() << *missing;
  }
  PrivateSession session;
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.startKeyring());
  ChildProcess program(SECRET_STORE_PROBE, {"quendrix.app", "add:a:value", "wait", "copy:a"},
                       session.environment(), {.keepInputOpen = true});
  ASSERT_TRUE(program.started());
  auto line = program.nextLine();
  ASSERT_TRUE(line);
  EXPECT_EQ(parse(*line).status, keychain::statusSuccess);

  session.stopBus();
  ASSERT_TRUE(program.send(""));
  ASSERT_TRUE(program.nextLine());  // the wait
  line = program.nextLine();
  ASSERT_TRUE(line);
  const auto gone = parse(*line);
  EXPECT_TRUE(failure(gone.status)) << gone.status;
  EXPECT_LT(gone.milliseconds, kBoundMs);
  EXPECT_EQ(program.waitForExit(), 0);
}

}  // namespace
}  // namespace quendrix::testing
