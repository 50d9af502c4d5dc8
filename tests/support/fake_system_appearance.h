#pragma once

#include <optional>

#include "platform/appearance.h"

namespace quendrix::testing {

// The system's preference as the test sets it; nothing means the system gives no answer.
class FakeSystemAppearance final : public platform::SystemAppearance {
 public:
  std::optional<platform::Appearance> bestMatch() override {
    ++questions;
    return preference;
  }

  std::optional<platform::Appearance> preference;
  int questions = 0;
};

}  // namespace quendrix::testing
