/*
 * Lays out a throwaway resource folder on disk, with an optional shell script in the place of
 * node, and reads back the lines that script left in its scratch file.
 */
#include "tests/support/engine_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

namespace quendrix::testing {

namespace fs = std::filesystem;

namespace {
std::atomic<int> folders{0};
}

EngineFolder::EngineFolder(std::optional<std::string> script) {
  // The pid separates test processes running side by side, the counter separates folders within
  // one process.
  root_ = fs::temp_directory_path() /
          ("quendrix-engine-" + std::to_string(::getpid()) + "-" + std::to_string(folders++));
  // Clears what an earlier process with the same pid may have left.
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
  // The error_code overload reports failure without a filesystem_error, which must not leave a
  // destructor.
  fs::remove_all(root_, ignored);
}

std::vector<std::string> EngineFolder::outLines() const {
  std::vector<std::string> lines;
  std::ifstream in(out_);
  // A file not yet written gives an empty list.
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace quendrix::testing
