#pragma once

#include <optional>

namespace quendrix::platform {

enum class Appearance { dark, light };

struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
  bool operator==(const Color&) const = default;
};

// The system's current light or dark preference, read at the moment of the call.
class SystemAppearance {
 public:
  virtual ~SystemAppearance() = default;
  // The best match for the system among dark and light, in that order; nothing when unknown.
  virtual std::optional<Appearance> bestMatch() = 0;
};

}  // namespace quendrix::platform
