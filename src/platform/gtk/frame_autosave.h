#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quendrix::platform::gtk {

// A window's frame as it is kept between runs: the size it has when neither maximised nor
// full screen (as gtk_window_get_size reports it and gtk_window_set_default_size takes it),
// whether it was maximised, and its position where the windowing system tells it (X11).
struct SavedFrame {
  int width = 0;
  int height = 0;
  std::optional<int> x;
  std::optional<int> y;
  bool maximized = false;
  bool operator==(const SavedFrame&) const = default;
};

// <user state folder>/quendrix/window-frames.ini, one group per autosave name.
std::filesystem::path frameStatePath();

// Nothing when the file, the group or a usable size is missing.
std::optional<SavedFrame> loadFrame(const std::filesystem::path& file, const std::string& name);
// Keeps the other groups of the file; writes it whole, atomically.
bool saveFrame(const std::filesystem::path& file, const std::string& name, const SavedFrame& frame);

// Applies the frame saved under a name to a window that is not shown yet, then saves its frame
// under that name whenever it changes (shortly after, so that a drag writes once), and once more
// when the window closes.
class FrameAutosave {
 public:
  FrameAutosave(GtkWindow* window, std::string name, std::filesystem::path file);
  ~FrameAutosave();
  FrameAutosave(const FrameAutosave&) = delete;
  FrameAutosave& operator=(const FrameAutosave&) = delete;

  struct State;  // defined with the code, which its callbacks share

 private:
  std::shared_ptr<State> state_;
};

}  // namespace quendrix::platform::gtk
