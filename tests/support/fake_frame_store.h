/*
 * A load returns the frame last saved under that name, or put into the public map by the test, and
 * saving always succeeds.
 */
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/frame_store.h"

namespace quendrix::testing {

// Frames kept in memory, and every save seen.
class FakeFrameStore final : public platform::FrameStore {
 public:
  std::optional<platform::StoredFrame> load(const std::string& name) override {
    // Counted before the lookup, so a miss counts too.
    ++loads;
    const auto found = frames.find(name);
    if (found == frames.end()) {
      return std::nullopt;
    }
    return found->second;
  }
  bool save(const std::string& name, const platform::StoredFrame& frame) override {
    frames[name] = frame;
    ++saves;
    return true;
  }

  std::map<std::string, platform::StoredFrame> frames;
  int loads = 0;
  int saves = 0;
};

}  // namespace quendrix::testing
