/*
 * Plays the source side of an X drag and drop with client messages on a display connection of its
 * own. The target's announced version is read first, then the selection is claimed, and enter and
 * position messages go out until a status message accepts. After that comes either a drop and a
 * wait for the finished message, or a leave. The file's URI travels apart from these messages,
 * through the selection, and is handed over only while the code waits for an answer.
 */
#include "tests/e2e/app/file_drop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace quendrix::e2e {

namespace {

using namespace std::chrono_literals;

struct Atoms {
  explicit Atoms(Display* display)
      : aware(XInternAtom(display, "XdndAware", False)),
        selection(XInternAtom(display, "XdndSelection", False)),
        enter(XInternAtom(display, "XdndEnter", False)),
        position(XInternAtom(display, "XdndPosition", False)),
        status(XInternAtom(display, "XdndStatus", False)),
        drop(XInternAtom(display, "XdndDrop", False)),
        finished(XInternAtom(display, "XdndFinished", False)),
        leave(XInternAtom(display, "XdndLeave", False)),
        copy(XInternAtom(display, "XdndActionCopy", False)),
        uriList(XInternAtom(display, "text/uri-list", False)) {}
  Atom aware, selection, enter, position, status, drop, finished, leave, copy, uriList;
};

// The protocol version the window announces; 0 when it announces none.
long awareVersion(Display* display, Window window, const Atoms& atoms) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, atoms.aware, 0, 1, False, XA_ATOM, &type, &format, &items,
                         &after, &data) != Success ||
      !data) {
    return 0;
  }
  // Format 32 items arrive from Xlib as longs, whatever their size in memory, hence the cast to
  // Atom. A property of another type gives no items, which counts as version 0.
  const long version = items ? static_cast<long>(*reinterpret_cast<Atom*>(data)) : 0;
  XFree(data);
  return version;
}

void send(Display* display, Window target, Atom type, const long (&values)[5]) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  for (int i = 0; i < 5; ++i) {
    event.xclient.data.l[i] = values[i];
  }
  // With an empty event mask the server hands the event to the client that created the target
  // window.
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace

DropOutcome dropFile(const std::string& displayName, unsigned long window, int x, int y,
                     const std::string& uri) {
  DropOutcome outcome;
  std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(displayName.c_str()),
                                                      XCloseDisplay);
  if (!display) {
    return outcome;
  }
  Display* d = display.get();
  const Atoms atoms(d);
  const long version = awareVersion(d, window, atoms);
  // Here, as when the display does not open, the outcome goes back with all its fields false and
  // no window made.
  if (version < 3) {
    return outcome;
  }
  outcome.aware = true;
  const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  // Owned before the enter message, so the target can ask for the data as soon as it hears of the
  // drag.
  XSetSelectionOwner(d, atoms.selection, source, CurrentTime);
  const long sourceId = static_cast<long>(source);
  // The lower of both versions goes in the top byte: 5 becomes 0x05000000. The clear lowest bit
  // says that the types are all in this message.
  const long spoken = std::min(version, 5L);
  send(d, window, atoms.enter, {sourceId, spoken << 24, static_cast<long>(atoms.uriList), 0, 0});
  // Root coordinates share one value, x in the high 16 bits: (300, 200) gives 19661000.
  send(d, window, atoms.position,
       {sourceId, 0, (static_cast<long>(x) << 16) | y, CurrentTime, static_cast<long>(atoms.copy)});

  const std::string data = uri + "\r\n";
  // Answers requests for the data and waits for a message of `type`, within the limit.
  const auto waitFor = [&](Atom type, std::chrono::milliseconds limit) -> std::optional<XEvent> {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      // XPending does not block, so XNextEvent is called only with an event at hand and the
      // deadline holds. Messages of other types are dropped here.
      while (XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == SelectionRequest) {
          const XSelectionRequestEvent& request = event.xselectionrequest;
          XEvent reply{};
          reply.xselection.type = SelectionNotify;
          reply.xselection.requestor = request.requestor;
          reply.xselection.selection = request.selection;
          reply.xselection.target = request.target;
          reply.xselection.time = request.time;
          // None refuses the request; it stays so for any target but the URI list.
          reply.xselection.property = None;
          if (request.target == atoms.uriList) {
            XChangeProperty(d, request.requestor, request.property, atoms.uriList, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                            static_cast<int>(data.size()));
            reply.xselection.property = request.property;
          }
          // Sent after the property is written, so the data is there when the requestor looks.
          XSendEvent(d, request.requestor, False, NoEventMask, &reply);
          XFlush(d);
        } else if (event.type == ClientMessage && event.xclient.message_type == type) {
          return event;
        }
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  };

  // The page decides a moment later: the position is told again until it does.
  for (int tries = 0; tries < 20 && !outcome.accepted; ++tries) {
    // Silence counts as a refusal. Twenty waits of 300 ms bound this at about 6 s.
    const auto status = waitFor(atoms.status, 300ms);
    outcome.accepted = status && (status->xclient.data.l[1] & 1);
    if (!outcome.accepted) {
      send(d, window, atoms.position,
           {sourceId, 0, (static_cast<long>(x) << 16) | y, CurrentTime,
            static_cast<long>(atoms.copy)});
    }
  }
  // The pointer goes on moving over the spot a little before it lets go, as a hand does: the
  // page sees the drag over it and may take it.
  for (int moves = 0; moves < 5 && outcome.accepted; ++moves) {
    // The offsets run 0, 1, 0, 1, 0, so the last position before the drop is y itself.
    send(d, window, atoms.position,
         {sourceId, 0, (static_cast<long>(x) << 16) | (y + moves % 2), CurrentTime,
          static_cast<long>(atoms.copy)});
    const auto status = waitFor(atoms.status, 1s);
    outcome.accepted = status && (status->xclient.data.l[1] & 1);
  }
  if (!outcome.accepted) {
    send(d, window, atoms.leave, {sourceId, 0, 0, 0, 0});
  } else {
    send(d, window, atoms.drop, {sourceId, 0, CurrentTime, 0, 0});
    outcome.finished = waitFor(atoms.finished, 10s).has_value();
  }
  // The window goes only after the last wait, since it owns the selection the target reads from.
  XDestroyWindow(d, source);
  XFlush(d);
  return outcome;
}

}  // namespace quendrix::e2e
