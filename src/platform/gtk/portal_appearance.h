#pragma once

#include <gio/gio.h>

#include <optional>

#include "platform/appearance.h"

namespace quendrix::platform::gtk {

// The desktop's light or dark preference from the XDG desktop portal's appearance setting,
// asked afresh on every call, for at most a second.
class PortalAppearance final : public SystemAppearance {
 public:
  std::optional<Appearance> bestMatch() override;
};

// The answer of org.freedesktop.portal.Settings.Read for "color-scheme": 1 is dark, any other
// number light; nothing for a reply of another shape. Older portals wrap the value twice.
std::optional<Appearance> appearanceFromReply(GVariant* reply);

}  // namespace quendrix::platform::gtk
