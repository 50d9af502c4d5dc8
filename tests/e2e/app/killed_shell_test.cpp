// A shell that is killed outright takes its engine along, also an engine that never reads its
// standard input and so never sees the keychain channel close.

#include <signal.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/app/app_test.h"

namespace quendrix::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class KilledShell : public AppTest {
 protected:
  fs::path log() { return installation().engine() / "log.txt"; }

  // Whether the fixture's log has a line that starts with `prefix` within `limit`.
  bool waitForLogged(const std::string& prefix, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
      std::istringstream lines(readFile(log()));
      for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(prefix)) {
          return true;
        }
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        return false;
      }
      std::this_thread::sleep_for(50ms);
    }
  }
};

TEST_F(KilledShell, TakesAlongAnEngineThatIgnoresItsInput) {
  useFixtureEngine();
  std::ofstream(installation().engine() / "ignore-input") << "yes\n";
  std::ofstream(installation().engine() / "release") << "go\n";
  auto app = start();
  ASSERT_TRUE(waitForMainWindow()) << app->process().errors();
  // The page is shown: the engine serves on its port.
  ASSERT_TRUE(waitForLogged("ready ", 60s)) << readFile(log());
  const auto shell = app->shell();
  const auto engine = app->engine();
  ASSERT_TRUE(shell);
  ASSERT_TRUE(engine) << "no engine below the shell";

  ASSERT_EQ(::kill(*shell, SIGKILL), 0);
  const auto killed = std::chrono::steady_clock::now();
  bool engineGone = processGone(*engine);
  while (!engineGone && std::chrono::steady_clock::now() - killed < 1s) {
    std::this_thread::sleep_for(10ms);
    engineGone = processGone(*engine);
  }
  EXPECT_TRUE(engineGone) << "the engine outlived the killed shell by a second";
  EXPECT_TRUE(waitForLogged("terminated", 5s)) << readFile(log());
  if (!engineGone) {
    ::kill(*engine, SIGKILL);  // it carries no session marker, so nothing else would end it
  }
}

}  // namespace
}  // namespace quendrix::e2e
