#pragma once

#include <gtk/gtk.h>

#include "platform/window.h"

namespace quendrix::platform::gtk {

// The find bar's own keys: Enter and Shift+Enter go to the next and the previous match,
// Escape closes the bar. Whether the key was one of them.
bool actOnFindBarKey(const FindBarHandlers& handlers, guint keyval, GdkModifierType state);

}  // namespace quendrix::platform::gtk
