/*
 * Checks the parser of a process status line against fixed text, then the live table against what
 * the system calls say about the test process itself. The first part needs no running process; the
 * second shows that real entries come through with the right parent and group.
 */
#include "runtime/process_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace quendrix::runtime {
namespace {

TEST(ProcessTable, ReadsTheStatusLine) {
  // In rows with parsed false the remaining values are fillers that are not compared. In the
  // second row the name runs from the first "(" to the last ")", giving "a) b (c)", then state Z,
  // parent 3 and group 5.
  static const struct {
    std::string line;
    bool parsed;
    pid_t pid;
    std::string name;
    char state;
    pid_t parent;
    pid_t group;
  } cases[] = {
      {"42 (node) S 1 42 42 0 -1", true, 42, "node", 'S', 1, 42},
      // A name may hold spaces and parentheses; only the last ")" ends it.
      {"7 (a) b (c)) Z 3 5 5 0", true, 7, "a) b (c)", 'Z', 3, 5},
      {"9 () R 2 9", true, 9, "", 'R', 2, 9},
      {"", false, 0, "", 0, 0, 0},
      {"12 node S 1 12", false, 0, "", 0, 0, 0},
      {"12 (node S 1 12", false, 0, "", 0, 0, 0},
      {"12 (node) S", false, 0, "", 0, 0, 0},  // cut short
      {"x (node) S 1 12", false, 0, "", 0, 0, 0},
  };
  for (const auto& c : cases) {
    ProcessStatus status;
    EXPECT_EQ(parseProcessStatus(c.line, status), c.parsed) << c.line;
    if (c.parsed) {
      EXPECT_EQ(status.pid, c.pid) << c.line;
      EXPECT_EQ(status.name, c.name) << c.line;
      EXPECT_EQ(status.state, c.state) << c.line;
      EXPECT_EQ(status.parent, c.parent) << c.line;
      EXPECT_EQ(status.group, c.group) << c.line;
    }
  }
}

TEST(ProcessTable, ListsThisProcessWithItsParentAndGroup) {
  const auto table = processTable();
  const auto self = std::find_if(table.begin(), table.end(), [](const ProcessStatus& process) {
    return process.pid == ::getpid();
  });
  // Must stop the test on failure, since self is dereferenced below.
  ASSERT_NE(self, table.end());
  EXPECT_EQ(self->parent, ::getppid());
  EXPECT_EQ(self->group, ::getpgrp());
  EXPECT_FALSE(self->ended());
}

}  // namespace
}  // namespace quendrix::runtime
