/*
 * Lists the system's processes by walking /proc: each folder whose name is all digits has a stat
 * file, whose first line is split into pid, name, state, parent and group. A process that goes
 * before its line is read yields none and is skipped, so the table is no atomic snapshot. When
 * /proc cannot be opened the table is empty.
 */
#include "runtime/process_table.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace quendrix::runtime {

bool parseProcessStatus(const std::string& line, ProcessStatus& status) {
  // The name may hold any character, ")" too: it ends at the last one.
  const std::size_t open = line.find('(');
  const std::size_t close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) {
    return false;
  }
  std::istringstream pid(line.substr(0, open));
  std::istringstream fields(line.substr(close + 1));
  long number = 0;
  char state = 0;
  long parent = 0;
  long group = 0;
  // `status` is written only after every field has parsed, so a rejected line leaves it untouched.
  if (!(pid >> number) || !(fields >> state >> parent >> group)) {
    return false;
  }
  status.pid = static_cast<pid_t>(number);
  status.parent = static_cast<pid_t>(parent);
  status.group = static_cast<pid_t>(group);
  // For `7 (a) b) S 1 7`, open is 2 and close is 7, which gives the name `a) b`.
  status.name = line.substr(open + 1, close - open - 1);
  status.state = state;
  return true;
}

std::vector<ProcessStatus> processTable() {
  std::vector<ProcessStatus> table;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    ProcessStatus status;
    if (std::getline(stat, line) && parseProcessStatus(line, status)) {
      table.push_back(std::move(status));
    }
  }
  return table;
}

}  // namespace quendrix::runtime
