/*
 * Answers questions about running processes by reading the text files and links under /proc.
 * statusOf parses the state and parent of one process, and the functions for parents, children,
 * trees and zombies build on it together with the scan in allProcesses. Processes can start and
 * end between two reads, so a result is a series of separate looks and not one snapshot, and an
 * entry that has vanished counts as absent.
 */
#include "tests/support/process_table.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace quendrix::testing {

namespace fs = std::filesystem;

namespace {

struct ProcessStatus {
  char state = '?';
  pid_t parent = 0;
};

std::optional<ProcessStatus> statusOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  // A process that ends while it is read fails the read; the stream reports that as a state,
  // where a stream iterator would throw.
  std::ostringstream buffer;
  buffer << stat.rdbuf();
  const std::string text = buffer.str();
  // The command name sits in parentheses and may itself hold spaces and parentheses.
  const auto close = text.rfind(')');
  if (close == std::string::npos) {
    return std::nullopt;
  }
  // The search for the last parenthesis makes "42 (a) b) S 7" leave " S 7", which gives state S
  // and parent 7.
  std::istringstream rest(text.substr(close + 1));
  ProcessStatus status;
  if (!(rest >> status.state >> status.parent)) {
    return std::nullopt;
  }
  return status;
}

}  // namespace

std::vector<pid_t> allProcesses() {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    // Only the folders named by digits alone are processes; /proc holds other entries too.
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
      found.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  return found;
}

std::optional<pid_t> parentOf(pid_t pid) {
  const auto status = statusOf(pid);
  return status ? std::optional<pid_t>(status->parent) : std::nullopt;
}

std::vector<pid_t> childrenOf(pid_t parent) {
  std::vector<pid_t> children;
  for (const pid_t pid : allProcesses()) {
    // A process that ended since the scan has no parent to compare, and an empty optional never
    // equals a pid.
    if (parentOf(pid) == parent) {
      children.push_back(pid);
    }
  }
  return children;
}

// Breadth first: the root comes first, listed even if it no longer runs, and each process precedes
// its children. The list serves as the work queue too.
std::vector<pid_t> processTree(pid_t root) {
  std::vector<pid_t> tree{root};
  // Walked by index, as push_back may reallocate the vector and invalidate iterators.
  for (std::size_t index = 0; index < tree.size(); ++index) {
    for (const pid_t child : childrenOf(tree[index])) {
      tree.push_back(child);
    }
  }
  return tree;
}

std::vector<std::string> commandLine(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::vector<std::string> arguments;
  // Each argument ends in a null byte, so spaces and empty arguments are kept as they are.
  for (std::string argument; std::getline(in, argument, '\0');) {
    arguments.push_back(argument);
  }
  return arguments;
}

std::string commandName(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

bool processGone(pid_t pid) {
  const auto status = statusOf(pid);
  // A zombie has ended but keeps its entry until its parent reaps it, so it counts as gone.
  return !status || status->state == 'Z';
}

std::optional<std::string> mountNamespace(pid_t pid) {
  std::error_code error;
  // The link's target names the namespace, so two processes share one exactly when their texts are
  // equal.
  const fs::path target = fs::read_symlink("/proc/" + std::to_string(pid) + "/ns/mnt", error);
  if (error) {
    return std::nullopt;
  }
  return target.string();
}

std::vector<ThreadSignals> threadSignals(pid_t pid) {
  std::vector<ThreadSignals> threads;
  std::error_code error;
  for (const auto& entry :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    ThreadSignals thread;
    thread.thread = static_cast<pid_t>(std::stol(entry.path().filename().string()));
    std::ifstream status(entry.path() / "status");
    bool found = false;
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("Name:")) {
        // Extraction skips the tab after the colon and stops at the next whitespace.
        std::istringstream(line.substr(5)) >> thread.name;
      } else if (line.starts_with("SigBlk:")) {
        // A hexadecimal mask where signal n is bit n - 1: 4000 has bit 14 set, so signal 15,
        // SIGTERM, is blocked.
        thread.blocked = std::stoull(line.substr(7), nullptr, 16);
        found = true;
      }
    }
    // A thread that ended while it was read has no status left.
    if (found) {
      threads.push_back(thread);
    }
  }
  return threads;
}

std::vector<pid_t> zombieChildren() {
  std::vector<pid_t> zombies;
  const pid_t self = ::getpid();
  for (const pid_t pid : allProcesses()) {
    const auto status = statusOf(pid);
    // Only direct children of the calling process count, those it has not waited for yet.
    if (status && status->parent == self && status->state == 'Z') {
      zombies.push_back(pid);
    }
  }
  return zombies;
}

}  // namespace quendrix::testing
