#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/zoom_store.h"

namespace quendrix::testing {

// A zoom kept in memory, and every save seen.
class FakeZoomStore final : public platform::ZoomStore {
 public:
  std::optional<std::int64_t> load() override { return stored; }
  bool save(std::int64_t percent) override {
    saves.push_back(percent);
    stored = percent;
    return true;
  }

  std::optional<std::int64_t> stored;
  std::vector<std::int64_t> saves;
};

}  // namespace quendrix::testing
