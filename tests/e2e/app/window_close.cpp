/*
 * Sends a window the WM_DELETE_WINDOW client message over an X connection opened for this one call
 * and closed on return; false when the display cannot be opened.
 */
#include "tests/e2e/app/window_close.h"

#include <X11/Xlib.h>

#include <memory>

namespace quendrix::e2e {

bool askToClose(const std::string& displayName, unsigned long window) {
  std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(displayName.c_str()),
                                                      XCloseDisplay);
  if (!display) {
    return false;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the message goes to the client that created the window. A nonzero
  // result does not mean that the window has closed.
  const bool sent = XSendEvent(display.get(), window, False, NoEventMask, &event) != 0;
  XFlush(display.get());
  return sent;
}

}  // namespace quendrix::e2e
