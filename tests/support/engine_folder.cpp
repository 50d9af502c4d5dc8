#include "tests/support/engine_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace quendrix::testing {

namespace fs = std::filesystem;

namespace {
std::atomic<int> folders{0};
}

EngineFolder::EngineFolder(std::optional<std::string> script) {
  root_ = fs::temp_directory_path() /
          ("quendrix-engine-" + std::to_string(::getpid()) + "-" + std::to_string(folders++));
  fs::remove_all(root_);
  resources_ = root_ / "share" / "quendrix";
  out_ = root_ / "out";
  fs::create_directories(resources_ / "engine" / "bin");
  std::ofstream(resources_ / "engine" / "bin" / "quendrix.js") << "// not read\n";
  if (script) {
    fs::create_directories(resources_ / "node" / "bin");
    const fs::path node = resources_ / "node" / "bin" / "node";
    std::ofstream(node) << "#!/bin/sh\nOUT='" << out_.string() << "'\n" << *script << "\n";
    ::chmod(node.c_str(), 0755);
  }
}

EngineFolder::~EngineFolder() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::vector<std::string> EngineFolder::outLines() const {
  std::vector<std::string> lines;
  std::ifstream in(out_);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::vector<pid_t> zombieChildren() {
  std::vector<pid_t> zombies;
  const pid_t self = ::getpid();
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream in(entry.path() / "stat");
    // A process that ends while it is read fails the read: a stream iterator would throw.
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string stat = buffer.str();
    // pid (comm) state ppid ...: the command may hold spaces and parentheses, so read after
    // the last ")".
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
      continue;
    }
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == self && state == 'Z') {
      zombies.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  return zombies;
}

}  // namespace quendrix::testing
