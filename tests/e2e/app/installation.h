#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quendrix::e2e {

// The built shell laid out the way it runs from the build tree, in a folder of the test's own:
// bin/quendrix beside share/quendrix, whose node/bin/node is the system's runtime and whose
// engine is a copy of `engine` without its tests. The copy keeps the layout out of the user's
// home, which the test covers with a throwaway one.
class Installation {
 public:
  Installation(const std::filesystem::path& folder, const std::filesystem::path& engine);

  // Nothing once laid out; else what failed.
  const std::optional<std::string>& problem() const { return problem_; }
  std::filesystem::path executable() const { return folder_ / "bin" / "quendrix"; }
  std::filesystem::path engine() const { return folder_ / "share" / "quendrix" / "engine"; }
  std::filesystem::path script() const { return engine() / "bin" / "quendrix.js"; }

 private:
  std::filesystem::path folder_;
  std::optional<std::string> problem_;
};

}  // namespace quendrix::e2e
