#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendrix::testing {

// What /proc tells about the processes of this machine, read at the time of the call.

// Every process.
std::vector<pid_t> allProcesses();
// The parent of a process, while it runs.
std::optional<pid_t> parentOf(pid_t pid);
// The processes whose parent is `parent`.
std::vector<pid_t> childrenOf(pid_t parent);
// `root` and every process below it.
std::vector<pid_t> processTree(pid_t root);
// The command line of a process, one entry per argument.
std::vector<std::string> commandLine(pid_t pid);
// The short command name of a process (at most 15 characters).
std::string commandName(pid_t pid);
// Gone, or a zombie that only its parent can reap.
bool processGone(pid_t pid);
// The target of /proc/PID/ns/mnt, or nothing.
std::optional<std::string> mountNamespace(pid_t pid);
// One thread of a process and the signals it blocks (bit N-1 for signal N).
struct ThreadSignals {
  pid_t thread = 0;
  std::string name;
  std::uint64_t blocked = 0;
};
std::vector<ThreadSignals> threadSignals(pid_t pid);
// Children of this process that have ended and not been reaped.
std::vector<pid_t> zombieChildren();

}  // namespace quendrix::testing
