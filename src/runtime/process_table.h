#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quendrix::runtime {

// One process as the kernel lists it in /proc/<pid>/stat.
struct ProcessStatus {
  pid_t pid = 0;
  pid_t parent = 0;
  pid_t group = 0;
  std::string name;  // the kernel's short command name, at most 15 bytes
  char state = 0;

  // Ended and waiting to be reaped, or on its way out.
  bool ended() const { return state == 'Z' || state == 'X'; }
};

// The processes of the system now; one that goes while the table is read is left out.
std::vector<ProcessStatus> processTable();

// The status line of one process, or nothing when it is not one: pid (name) state ppid pgrp ...
bool parseProcessStatus(const std::string& line, ProcessStatus& status);

}  // namespace quendrix::runtime
