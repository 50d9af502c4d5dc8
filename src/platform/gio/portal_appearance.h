#pragma once

#include <gio/gio.h>

#include <memory>
#include <optional>

#include "platform/appearance.h"

namespace quendrix::platform::gio {

// The desktop's light or dark preference from the XDG desktop portal's appearance setting. The
// setting is read when the object is made, without waiting, and kept current through the
// portal's change signal; a question only waits for that first reading while it is still on
// its way, for at most a second from when it was sent. Everything runs on a main context of its
// own, so that waiting never runs the application's handlers.
class PortalAppearance final : public SystemAppearance {
 public:
  PortalAppearance();
  ~PortalAppearance() override;
  PortalAppearance(const PortalAppearance&) = delete;
  PortalAppearance& operator=(const PortalAppearance&) = delete;

  std::optional<Appearance> bestMatch() override;

  struct State;  // defined with the code, which its callbacks share

 private:
  std::shared_ptr<State> state_;
};

// The portal's "color-scheme" value, from the reply of Settings.Read or a SettingChanged
// signal's value: 1 prefers dark, 2 light, anything else nothing; nothing for a value of
// another shape. Older portals wrap the value twice.
std::optional<Appearance> appearanceFromValue(GVariant* value);

}  // namespace quendrix::platform::gio
