#include "tests/e2e/app/installation.h"

namespace quendrix::e2e {

namespace fs = std::filesystem;

Installation::Installation(const fs::path& folder, const fs::path& engine) : folder_(folder) {
  const fs::path built = fs::path(QUENDRIX_BINARY_DIR) / "bin" / "quendrix";
  if (std::string(QUENDRIX_E2E_NODE).empty()) {
    problem_ = "node is missing (Debian package nodejs)";
    return;
  }
  std::error_code error;
  fs::create_directories(folder_ / "bin", error);
  fs::create_directories(folder_ / "share" / "quendrix" / "node" / "bin", error);
  // A hard link where the file systems allow it; the resource folder is found beside the
  // path that was started, not beside the file's other names.
  fs::create_hard_link(built, executable(), error);
  if (error) {
    fs::copy_file(built, executable(), fs::copy_options::overwrite_existing, error);
  }
  if (error) {
    problem_ = "could not copy " + built.string() + ": " + error.message();
    return;
  }
  fs::create_symlink(QUENDRIX_E2E_NODE, folder_ / "share" / "quendrix" / "node" / "bin" / "node",
                     error);
  fs::create_directories(this->engine(), error);
  for (const auto& entry : fs::directory_iterator(engine, error)) {
    if (entry.path().filename() == "test") {
      continue;
    }
    fs::copy(entry.path(), this->engine() / entry.path().filename(), fs::copy_options::recursive,
             error);
    if (error) {
      break;
    }
  }
  if (error) {
    problem_ = "could not lay out the engine from " + engine.string() + ": " + error.message();
  }
}

}  // namespace quendrix::e2e
