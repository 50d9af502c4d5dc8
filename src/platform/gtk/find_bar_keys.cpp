/*
 * Chooses a handler from the key value and Shift alone; an unset handler is skipped, yet its key
 * still counts as taken.
 */
#include "platform/gtk/find_bar_keys.h"

#include <gdk/gdkkeysyms.h>

namespace quendrix::platform::gtk {

bool actOnFindBarKey(const FindBarHandlers& handlers, guint keyval, GdkModifierType state) {
  const bool shift = state & GDK_SHIFT_MASK;
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      // Both arms are const lvalues, so the reference binds without copying a handler.
      if (const auto& go = shift ? handlers.previous : handlers.next) {
        go();
      }
      return true;
    case GDK_KEY_Escape:
      if (handlers.close) {
        handlers.close();
      }
      return true;
    default:
      return false;
  }
}

}  // namespace quendrix::platform::gtk
