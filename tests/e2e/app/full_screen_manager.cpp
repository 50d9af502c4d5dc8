/*
 * Handles full-screen requests by changing the asking window's property and frame directly. The
 * constructor announces support and selects events, then hands its connection to a thread that
 * alone uses it from there on and closes it. That thread loops in run, remembering each
 * full-screen window's earlier place, until the destructor raises the stop flag and joins it.
 */
#include "tests/e2e/app/full_screen_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <map>

namespace quendrix::e2e {

namespace {

struct Place {
  int x, y;
  unsigned width, height;
};

}  // namespace

FullScreenManager::FullScreenManager(const std::string& name) {
  // This connection is used on a thread of its own beside the test's.
  XInitThreads();
  Display* display = XOpenDisplay(name.c_str());
  // Without a connection no thread starts and running() stays false, which is how the caller
  // learns of it.
  if (!display) {
    return;
  }
  const Window root = DefaultRootWindow(display);
  // The check window names the manager; the supported list holds the full-screen state.
  const Window check = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
  const Atom checkAtom = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  // The root and the check window both point to the check window; clients compare the two to tell
  // a live manager from a leftover property.
  XChangeProperty(display, root, checkAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  XChangeProperty(display, check, checkAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  const Atom supported[] = {XInternAtom(display, "_NET_WM_STATE", False),
                            XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False)};
  XChangeProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(supported), 2);
  // Clients send state requests to the root window as events under this mask. It also brings news
  // of child windows, which run discards.
  XSelectInput(display, root, SubstructureNotifyMask);
  // Waits until the server has handled the announcement, so an app started after the constructor
  // sees it.
  XSync(display, False);
  started_ = true;
  thread_ = std::thread([this, display] { run(display); });
}

FullScreenManager::~FullScreenManager() {
  // An idle thread wakes from its poll within about 50 ms and sees the flag. The join keeps the
  // object alive until run has returned.
  stop_ = true;
  if (thread_.joinable()) {
    thread_.join();
  }
}

void FullScreenManager::run(void* opaque) {
  Display* display = static_cast<Display*>(opaque);
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  const int screenWidth = DisplayWidth(display, DefaultScreen(display));
  const int screenHeight = DisplayHeight(display, DefaultScreen(display));
  // Being in this map is what marks a window as full screen; the value is the place to give back.
  std::map<Window, Place> before;
  while (!stop_) {
    // Events may already sit in Xlib's queue while the socket is silent, so the queue is checked
    // before polling. Calling XNextEvent on an empty queue would block and miss the stop flag.
    if (XPending(display) == 0) {
      pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
      ::poll(&descriptor, 1, 50);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    // One request can name two states, in l[1] and l[2], so full screen may stand in either.
    if (event.type != ClientMessage || event.xclient.message_type != state ||
        (static_cast<Atom>(event.xclient.data.l[1]) != fullScreen &&
         static_cast<Atom>(event.xclient.data.l[2]) != fullScreen)) {
      continue;
    }
    const Window window = event.xclient.window;
    const long action = event.xclient.data.l[0];  // 0 remove, 1 add, 2 toggle
    const bool isFull = before.contains(window);
    // A toggle (2) from a window not in the map gives true, so it enters. An add (1) for a window
    // already full screen matches neither branch below and keeps its stored place.
    const bool wanted = action == 2 ? !isFull : action == 1;
    if (wanted && !isFull) {
      XWindowAttributes attributes;
      XGetWindowAttributes(display, window, &attributes);
      Window child;
      int x = 0, y = 0;
      // The attributes give a position relative to the parent window, so the window's own corner
      // is translated to root coordinates instead.
      XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
      // Stored before the resize: a 1100 by 720 window would otherwise be remembered at the
      // screen's size.
      before[window] = {x, y, unsigned(attributes.width), unsigned(attributes.height)};
      XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&fullScreen), 1);
      XMoveResizeWindow(display, window, 0, 0, unsigned(screenWidth), unsigned(screenHeight));
    } else if (!wanted && isFull) {
      const Place place = before[window];
      before.erase(window);
      // Zero elements leave the property in place with an empty state list.
      XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
      XMoveResizeWindow(display, window, place.x, place.y, place.width, place.height);
    }
    XFlush(display);
  }
  // Closed here, after the last use on this thread; the server destroys the check window along
  // with the connection.
  XCloseDisplay(display);
}

}  // namespace quendrix::e2e
