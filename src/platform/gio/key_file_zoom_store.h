#pragma once

#include <filesystem>
#include <memory>

#include "platform/gio/key_file_store.h"
#include "platform/shell_log.h"
#include "platform/zoom_store.h"

namespace quendrix::platform::gio {

// The zoom in a key file of the user's state folder, as the key "percent" of the group "Page".
class KeyFileZoomStore final : public ZoomStore {
 public:
  // A file that cannot be read is told to `log`, once (none: not told).
  explicit KeyFileZoomStore(std::filesystem::path file, std::shared_ptr<ShellLog> log = nullptr)
      : store_(std::move(file), std::move(log)) {}

  std::optional<std::int64_t> load() override;
  // Writes the file whole, atomically.
  bool save(std::int64_t percent) override;

 private:
  KeyFileStore store_;
};

}  // namespace quendrix::platform::gio
