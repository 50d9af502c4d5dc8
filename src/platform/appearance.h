#pragma once

#include <optional>

namespace quendrix::platform {

// The look of the window and its page.
enum class Appearance { dark, light };

// Components from 0 to 1.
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
