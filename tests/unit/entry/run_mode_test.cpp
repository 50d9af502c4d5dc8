/*
 * Runs a table of argument lists through chooseRunMode and compares each result with the mode
 * expected for it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_mode.h"

namespace quendrix::app {
namespace {

TEST(RunMode, OnlyTheExactWordAnywhereSelectsAgentMode) {
  struct Case {
    std::vector<std::string> arguments;
    RunMode expected;
  } cases[] = {
      {{"/usr/bin/quendrix"}, RunMode::app},
      {{"/usr/bin/quendrix", "--background"}, RunMode::agent},
      {{"/usr/bin/quendrix", "quendrix://open", "--background"}, RunMode::agent},
      {{"--background"}, RunMode::agent},  // the program path counts too
      {{"quendrix", "--background=1"}, RunMode::app},
      {{"quendrix", "--Background"}, RunMode::app},
      {{"quendrix", "-background"}, RunMode::app},
      {{"quendrix", " --background"}, RunMode::app},
      {{"quendrix", "--backgroundx"}, RunMode::app},
      {{}, RunMode::app},
  };
  for (const auto& c : cases) {
    // A mismatch doesn't stop the loop, so the arguments are printed to tell which row failed. The
    // row with no arguments checks that an empty list is accepted and gives app mode.
    EXPECT_EQ(chooseRunMode(c.arguments), c.expected) << testing::PrintToString(c.arguments);
  }
}

}  // namespace
}  // namespace quendrix::app
