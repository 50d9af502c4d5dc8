#pragma once

#include <string>

namespace quendrix::e2e {

// How a drop went: whether the window took part, and whether it took the file.
struct DropOutcome {
  bool aware = false;     // the window speaks the drag-and-drop protocol
  bool accepted = false;  // it would take a copy of the file where it was dropped
  bool finished = false;  // it asked for the data and said it was done
};

// Drags a file onto the window, as a file manager does (the X drag-and-drop protocol, offering
// text/uri-list), and lets go at (x, y) on the root window.
DropOutcome dropFile(const std::string& display, unsigned long window, int x, int y,
                     const std::string& uri);

}  // namespace quendrix::e2e
