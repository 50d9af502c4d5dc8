#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quendrix::testing {

// A temporary resource folder whose node/bin/node is a small /bin/sh script standing in for
// the engine (none at all when the script is nothing). The script finds a scratch file of the
// folder in $OUT. Removed with the object.
class EngineFolder {
 public:
  explicit EngineFolder(std::optional<std::string> script);
  ~EngineFolder();
  EngineFolder(const EngineFolder&) = delete;
  EngineFolder& operator=(const EngineFolder&) = delete;

  // The folder that holds share/quendrix: a copy of the shell in its bin folder finds the
  // resources.
  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& resources() const { return resources_; }
  const std::filesystem::path& out() const { return out_; }
  // The lines the script wrote to $OUT so far.
  std::vector<std::string> outLines() const;

 private:
  std::filesystem::path root_;
  std::filesystem::path resources_;
  std::filesystem::path out_;
};

}  // namespace quendrix::testing
