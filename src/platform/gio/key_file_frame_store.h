#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/frame_store.h"
#include "platform/gio/key_file_store.h"
#include "platform/shell_log.h"

namespace quendrix::platform::gio {

// Frames in a key file: one group per name, with the keys width, height, x, y and maximized.
class KeyFileFrameStore final : public FrameStore {
 public:
  // A file that cannot be read is told to `log`, once (none: not told).
  explicit KeyFileFrameStore(std::filesystem::path file, std::shared_ptr<ShellLog> log = nullptr);

  // Nothing as well for a name that cannot be a group of a key file.
  std::optional<StoredFrame> load(const std::string& name) override;
  // Writes the file whole, atomically, keeping its other groups and their comments.
  bool save(const std::string& name, const StoredFrame& frame) override;

 private:
  KeyFileStore store_;
};

}  // namespace quendrix::platform::gio
