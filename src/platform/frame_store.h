#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quendrix::platform {

// The values kept under one name, as they were stored: any of them may be missing, and none is
// checked for sense.
struct StoredFrame {
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  std::optional<std::int64_t> x;
  std::optional<std::int64_t> y;
  std::optional<bool> maximized;
  bool operator==(const StoredFrame&) const = default;
};

// Window frames kept between runs, one under each name.
class FrameStore {
 public:
  virtual ~FrameStore() = default;
  // Nothing when nothing is stored under the name or the store cannot be read.
  virtual std::optional<StoredFrame> load(const std::string& name) = 0;
  // Replaces what is stored under the name with the values given (missing ones are left out)
  // and keeps the other names. Whether it was written.
  virtual bool save(const std::string& name, const StoredFrame& frame) = 0;
};

}  // namespace quendrix::platform
