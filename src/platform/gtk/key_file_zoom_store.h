#pragma once

#include <filesystem>

#include "platform/zoom_store.h"

namespace quendrix::platform::gtk {

// The zoom in a key file of the user's state folder, as the key "percent" of the group "Page".
class KeyFileZoomStore final : public ZoomStore {
 public:
  explicit KeyFileZoomStore(std::filesystem::path file) : file_(std::move(file)) {}

  // <user state folder>/quendrix/zoom.ini
  static std::filesystem::path defaultFile();

  std::optional<std::int64_t> load() override;
  // Writes the file whole, atomically.
  bool save(std::int64_t percent) override;

 private:
  std::filesystem::path file_;
};

}  // namespace quendrix::platform::gtk
