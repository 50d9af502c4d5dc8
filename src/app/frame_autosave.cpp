/*
 * Restores a window's saved frame and writes it back as it changes. Stored values are checked,
 * fitted to a monitor and applied before the observer is attached; the first change that finds the
 * window in its normal state fits it again with its decorations. Changes close together share one
 * delayed save, while closing saves at once. Each save samples the window first and writes the
 * last normal frame, so a maximised or full-screen size does not replace it.
 */
#include "app/frame_autosave.h"

#include <algorithm>
#include <vector>

namespace quendrix::app {

namespace {

std::optional<int> withinLimits(const std::optional<std::int64_t>& value) {
  // Checked as 64 bits, before the narrowing that could change the value; the bound also keeps a
  // sum such as x + width far from overflowing an int.
  if (!value || *value < -FrameAutosave::largestDimension ||
      *value > FrameAutosave::largestDimension) {
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

bool inside(const platform::ScreenArea& part, const platform::ScreenArea& whole) {
  return part.x >= whole.x && part.y >= whole.y && part.x + part.width <= whole.x + whole.width &&
         part.y + part.height <= whole.y + whole.height;
}

platform::StoredFrame stored(const platform::WindowFrame& frame) {
  platform::StoredFrame values;
  values.width = frame.width;
  values.height = frame.height;
  // Half a position is never stored: both coordinates go in, or neither.
  if (frame.x && frame.y) {
    values.x = *frame.x;
    values.y = *frame.y;
  }
  values.maximized = frame.maximized;
  return values;
}

}  // namespace

std::optional<platform::WindowFrame> usableFrame(const platform::StoredFrame& stored) {
  const auto width = withinLimits(stored.width);
  const auto height = withinLimits(stored.height);
  if (!width || !height || *width <= 0 || *height <= 0) {
    return std::nullopt;
  }
  platform::WindowFrame frame;
  frame.width = *width;
  frame.height = *height;
  frame.x = withinLimits(stored.x);
  frame.y = withinLimits(stored.y);
  if (!frame.x || !frame.y) {
    frame.x.reset();
    frame.y.reset();
  }
  frame.maximized = stored.maximized.value_or(false);
  return frame;
}

std::optional<platform::WindowFrame> fittedFrame(const platform::WindowFrame& saved,
                                                 bool positionsKnown,
                                                 std::span<const platform::Monitor> monitors) {
  if (monitors.empty()) {
    return std::nullopt;
  }
  platform::WindowFrame fitted = saved;
  fitted.x.reset();
  fitted.y.reset();
  // The first monitor sets the size limits unless the saved position is accepted on another.
  const platform::Monitor* landing = &monitors.front();
  if (positionsKnown && saved.x && saved.y) {
    for (const auto& monitor : monitors) {
      const platform::ScreenArea& area = monitor.workArea;
      // The width is cut to the work area because the window's will be too. In an area 1920 wide
      // starting at 0, a saved width of 2500 at x 0 is tested as 1920 and accepted; at x 100 it
      // would reach 2020, so the position is dropped.
      const platform::ScreenArea titleBar{*saved.x, *saved.y, std::min(saved.width, area.width),
                                          FrameAutosave::titleBarReach};
      if (inside(titleBar, area)) {
        landing = &monitor;
        fitted.x = saved.x;
        fitted.y = saved.y;
        break;
      }
    }
  }
  // The inner max keeps the upper bound at 1 or more, since std::clamp is undefined when its
  // bounds are reversed.
  fitted.width = std::clamp(saved.width, 1, std::max(landing->workArea.width, 1));
  fitted.height = std::clamp(saved.height, 1, std::max(landing->workArea.height, 1));
  return fitted;
}

std::shared_ptr<FrameAutosave> FrameAutosave::start(std::shared_ptr<platform::Window> window,
                                                    std::shared_ptr<platform::FrameStore> store,
                                                    std::shared_ptr<runtime::MainQueue> queue,
                                                    std::string name) {
  std::shared_ptr<FrameAutosave> autosave(
      new FrameAutosave(std::move(window), std::move(store), std::move(queue), std::move(name)));
  // Restoring comes before observing, so applying the saved frame does not count as a change to
  // save. Both run after construction because weak_from_this needs the owning shared pointer.
  autosave->restore();
  autosave->observe();
  return autosave;
}

FrameAutosave::FrameAutosave(std::shared_ptr<platform::Window> window,
                             std::shared_ptr<platform::FrameStore> store,
                             std::shared_ptr<runtime::MainQueue> queue, std::string name)
    : window_(std::move(window)),
      store_(std::move(store)),
      queue_(std::move(queue)),
      name_(std::move(name)) {}

FrameAutosave::~FrameAutosave() {
  window_->setFrameObserver(nullptr);
  // The timer's weak reference can no longer be locked here, so a pending change has to be written
  // now.
  if (savePending_) {
    save();
  }
}

void FrameAutosave::restore() {
  const auto values = store_->load(name_);
  const auto saved = values ? usableFrame(*values) : std::nullopt;
  if (!saved) {
    return;
  }
  const bool positionsKnown = window_->positionsKnown();
  if (!positionsKnown && saved->x && saved->y) {
    // Kept as it was read, so that save() can write the position back instead of erasing it.
    otherSessionPosition_ = saved;
  }
  // Without a monitor to fit it to, the window opens as on a first run.
  const auto fitted = fittedFrame(*saved, positionsKnown, window_->monitors());
  if (!fitted) {
    return;
  }
  window_->applyFrame(*fitted);
  // What is saved from now on is the fitted frame, so an oversized file is not kept.
  normal_ = fitted;
  fitPending_ = true;
}

void FrameAutosave::observe() {
  std::weak_ptr<FrameAutosave> weak = weak_from_this();
  window_->setFrameObserver([weak](platform::FrameEvent event) {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    if (event == platform::FrameEvent::closing) {
      // Does not wait for the timer; save() clears the pending flag, so that timer then does
      // nothing.
      self->save();
    } else {
      self->changed();
    }
  });
}

void FrameAutosave::changed() {
  if (fitPending_) {
    // A maximised or full-screen reading leaves the fit pending until a normal one comes.
    if (const auto reading = window_->currentFrame();
        reading && !reading->frame.maximized && !reading->fullScreen) {
      // Cleared before the call, which applies a frame and may itself cause another change.
      fitPending_ = false;
      fitShownWindow(*reading);
    }
  }
  // Later changes do not extend the delay: changes at 0, 100 and 300 ms give one save at 400 ms,
  // with the frame as it is then.
  if (savePending_) {
    return;
  }
  savePending_ = true;
  // If a change at 0 ms is saved early by closing and another follows at 300 ms, the first timer
  // fires at 400 ms with an old ticket and is ignored; the second saves at 700 ms.
  const unsigned ticket = ++saveTicket_;
  std::weak_ptr<FrameAutosave> weak = weak_from_this();
  queue_->postAfter(saveDelay, [weak, ticket] {
    if (const auto self = weak.lock(); self && self->savePending_ && self->saveTicket_ == ticket) {
      self->save();
    }
  });
}

// The size applied before the window was shown leaves out its title bar and borders; now that
// they are there, the whole window is made to fit the work area of its monitor, and where
// positions are known it is moved inside it.
void FrameAutosave::fitShownWindow(const platform::FrameReading& reading) {
  const auto monitors = window_->monitors();
  if (monitors.empty()) {
    return;
  }
  const platform::ScreenArea& area = monitors.front().workArea;
  const platform::ScreenArea& visible = reading.visible;
  // What the decorations add to the frame's size. With a visible width of 1940 around a frame of
  // 1920 the extra is 20, so a work area of 1920 leaves 1900 for the frame.
  const int extraWidth = std::max(visible.width - reading.frame.width, 0);
  const int extraHeight = std::max(visible.height - reading.frame.height, 0);
  platform::WindowFrame fitted;
  fitted.width = std::clamp(reading.frame.width, 1, std::max(area.width - extraWidth, 1));
  fitted.height = std::clamp(reading.frame.height, 1, std::max(area.height - extraHeight, 1));
  if (fitted.width == reading.frame.width && fitted.height == reading.frame.height) {
    return;
  }
  if (window_->positionsKnown() && reading.frame.x && reading.frame.y) {
    // The min pulls the right edge in and the max then holds the left edge: for an area from 0 to
    // 1920 and a fitted whole of 1920, a visible x of 100 gives min(100, 0) = 0.
    const int left =
        std::max(area.x, std::min(visible.x, area.x + area.width - (fitted.width + extraWidth)));
    const int top =
        std::max(area.y, std::min(visible.y, area.y + area.height - (fitted.height + extraHeight)));
    // The frame's origin may differ from the visible one, so it is moved by the same distance
    // rather than set to it: 110 becomes 10 when the visible x goes from 100 to 0.
    fitted.x = *reading.frame.x + (left - visible.x);
    fitted.y = *reading.frame.y + (top - visible.y);
  }
  window_->applyFrame(fitted);
}

void FrameAutosave::save() {
  savePending_ = false;
  sample();
  // Nothing was restored and no normal frame has been seen, so the stored entry is left alone.
  if (!normal_) {
    return;
  }
  platform::StoredFrame values = stored(*normal_);
  if (otherSessionPosition_ && !window_->positionsKnown()) {
    // Both coordinates are present, since restore() keeps this frame only when they are.
    values.x = *otherSessionPosition_->x;
    values.y = *otherSessionPosition_->y;
  }
  store_->save(name_, values);
}

void FrameAutosave::sample() {
  const auto reading = window_->currentFrame();
  // Without a reading the last known frame stays, and save() still writes it.
  if (!reading) {
    return;
  }
  const bool maximized = reading->frame.maximized;
  if (!maximized && !reading->fullScreen) {
    normal_ = reading->frame;
  }
  if (normal_) {
    // The flag follows the window even when the size does not: 1200 by 800, then maximised, is
    // saved as 1200 by 800 with the flag set.
    normal_->maximized = maximized;
  }
}

}  // namespace quendrix::app
