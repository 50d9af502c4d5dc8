// The user's home is the session's HOME: a session with a throwaway HOME keeps the shell, the
// engine and everything they start out of the home that the password database names.

#include <pwd.h>
#include <unistd.h>

#include <fstream>

#include "tests/e2e/app/app_test.h"

namespace quendrix::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::optional<fs::path> passwordHome() {
  const passwd* entry = ::getpwuid(::getuid());
  if (!entry || !entry->pw_dir || fs::path(entry->pw_dir) == "/") {
    return std::nullopt;
  }
  return fs::path(entry->pw_dir);
}

std::optional<std::string> environmentVariable(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  for (std::string entry; std::getline(in, entry, '\0');) {
    if (entry.starts_with(name + "=")) {
      return entry.substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

std::vector<std::string> contents(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code error;
  for (auto entry = fs::recursive_directory_iterator(folder, error);
       !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
    found.push_back(entry->path().lexically_relative(folder).string());
  }
  return found;
}

class Home : public AppTest {};

TEST_F(Home, TheSessionsHomeIsTheEnginesAndThePasswordDatabasesHomeStaysUntouched) {
  const auto home = passwordHome();
  if (!home || !fs::is_directory(*home)) {
    GTEST_SKIP() << "this user has no home folder of its own";
  }
  // An empty folder in its place for the run shows whatever would have been written there.
  const fs::path standIn = root() / "password-home";
  fs::create_directories(standIn);
  mountOver(*home, standIn);

  auto app = start();
  ASSERT_TRUE(waitForMainWindow()) << app->process().errors();
  ASSERT_TRUE(waitForPageReady()) << journal().text() << app->process().errors();
  const auto engine = app->engine();
  ASSERT_TRUE(engine);
  EXPECT_EQ(environmentVariable(*engine, "HOME"), session().home().string());
  EXPECT_FALSE(journal().entries().empty()) << "the engine wrote no journal in the session's home";

  const auto ended = quit(*app);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->status, 0) << app->process().errors();
  EXPECT_EQ(contents(standIn), std::vector<std::string>{});
}

}  // namespace
}  // namespace quendrix::e2e
