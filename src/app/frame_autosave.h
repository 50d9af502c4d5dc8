#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/frame_store.h"
#include "platform/window.h"
#include "runtime/main_queue.h"

namespace quendrix::app {

// Keeps a window's frame between runs under one name: applies the frame saved by an earlier
// run to the window before it is shown, as far as it fits the screen, then saves the window's
// frame shortly after it changes (so that a drag writes once) and once more when it closes.
class FrameAutosave : public std::enable_shared_from_this<FrameAutosave> {
 public:
  static constexpr std::chrono::milliseconds saveDelay{400};
  // Stored values beyond this, either way, are not used.
  static constexpr int largestDimension = 100000;
  // How much of the title bar's height, at the least, must be on a monitor for a saved
  // position to be used: enough to grab it and reach its controls.
  static constexpr int titleBarReach = 32;

  static std::shared_ptr<FrameAutosave> start(std::shared_ptr<platform::Window> window,
                                              std::shared_ptr<platform::FrameStore> store,
                                              std::shared_ptr<runtime::MainQueue> queue,
                                              std::string name);
  // A change not saved yet is saved now.
  ~FrameAutosave();
  // Saves the frame now, while the window is shown: for a window that is taken off the screen
  // before it closes.
  void saveNow() { save(); }
  FrameAutosave(const FrameAutosave&) = delete;
  FrameAutosave& operator=(const FrameAutosave&) = delete;

 private:
  FrameAutosave(std::shared_ptr<platform::Window> window,
                std::shared_ptr<platform::FrameStore> store,
                std::shared_ptr<runtime::MainQueue> queue, std::string name);

  void restore();
  void observe();
  void changed();
  void fitShownWindow(const platform::FrameReading& reading);
  void save();
  void sample();

  const std::shared_ptr<platform::Window> window_;
  const std::shared_ptr<platform::FrameStore> store_;
  const std::shared_ptr<runtime::MainQueue> queue_;
  const std::string name_;
  // The last frame seen while neither maximised nor full screen, with the latest maximised
  // state; what is saved.
  std::optional<platform::WindowFrame> normal_;
  // A position saved by a session that knew positions, kept by one that does not.
  std::optional<platform::WindowFrame> otherSessionPosition_;
  // The applied size still has to be fitted once the window shows its title bar and borders.
  bool fitPending_ = false;
  bool savePending_ = false;
  unsigned saveTicket_ = 0;  // tells the pending save's timer from earlier ones
};

// The frame that stored values describe, or nothing when they describe no usable one: a size
// is needed; a position only with both coordinates.
std::optional<platform::WindowFrame> usableFrame(const platform::StoredFrame& stored);

// The saved frame as far as it fits: its position only where the title bar lands wholly in the
// work area of a monitor, its size at most the work area of the monitor it lands on (the
// first one when its position is not used). Nothing without a monitor.
std::optional<platform::WindowFrame> fittedFrame(const platform::WindowFrame& saved,
                                                 bool positionsKnown,
                                                 std::span<const platform::Monitor> monitors);

}  // namespace quendrix::app
