#include "supervisor/engine_launch.h"

#include <gtest/gtest.h>

namespace quendrix::supervisor {
namespace {

TEST(EngineLaunch, AppMode) {
  const EngineLaunch launch = appLaunch("/opt/q/share/quendrix", "/home/ann");
  EXPECT_EQ(launch.executable, "/opt/q/share/quendrix/node/bin/node");
  EXPECT_EQ(launch.arguments,
            (std::vector<std::string>{"/opt/q/share/quendrix/engine/bin/quendrix.js", "app",
                                      "--no-open"}));
  // The whole environment is compared, so passing on one more variable fails here.
  EXPECT_EQ(launch.environment, (runtime::Environment{{"HOME", "/home/ann"},
                                                      {"PATH", "/usr/bin:/bin:/usr/sbin:/sbin"}}));
  EXPECT_EQ(launch.standardOutput, EngineLaunch::Output::pipe);
}

// Relative paths the engine or the page name resolve against the home, not against the folder
// the shell happened to be started from.
TEST(EngineLaunch, BothModesRunInTheHome) {
  EXPECT_EQ(appLaunch("/r", "/home/ann").workingDirectory, "/home/ann");
  EXPECT_EQ(agentLaunch("/r", "/home/ann").workingDirectory, "/home/ann");
}

TEST(EngineLaunch, DescribeSetsTheTask) {
  runtime::Task task;
  const EngineLaunch launch = appLaunch("/r", "/h");
  describe(task, launch);
  EXPECT_EQ(task.executable(), launch.executable);
  EXPECT_EQ(task.arguments(), launch.arguments);
  EXPECT_EQ(task.environment(), launch.environment);
  // A home that is no folder would keep the engine from starting: it runs in the root then.
  EXPECT_EQ(task.workingDirectory(), std::optional<std::filesystem::path>("/"));
  EXPECT_TRUE(std::holds_alternative<runtime::Inherit>(task.standardOutput()));

  runtime::Task agent;
  const auto home = std::filesystem::temp_directory_path();
  describe(agent, agentLaunch("/r", home));
  EXPECT_EQ(agent.workingDirectory(), std::optional<std::filesystem::path>(home));
  EXPECT_TRUE(std::holds_alternative<runtime::NullDevice>(agent.standardOutput()));
}

}  // namespace
}  // namespace quendrix::supervisor
