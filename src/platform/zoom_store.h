#pragma once

#include <cstdint>
#include <optional>

namespace quendrix::platform {

// The page's zoom in percent, kept between runs.
class ZoomStore {
 public:
  virtual ~ZoomStore() = default;
  // As it was stored, not checked for sense; nothing when none is stored or it cannot be read.
  virtual std::optional<std::int64_t> load() = 0;
  // Whether it was written.
  virtual bool save(std::int64_t percent) = 0;
};

}  // namespace quendrix::platform
