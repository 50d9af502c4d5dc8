#include "app/frame_autosave.h"

#include <vector>

namespace quendrix::app {

namespace {

std::optional<int> withinLimits(const std::optional<std::int64_t>& value) {
  if (!value || *value < -FrameAutosave::largestDimension ||
      *value > FrameAutosave::largestDimension) {
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

bool intersect(const platform::ScreenArea& a, const platform::ScreenArea& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
         b.y < a.y + a.height && a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0;
}

platform::StoredFrame stored(const platform::WindowFrame& frame) {
  platform::StoredFrame values;
  values.width = frame.width;
  values.height = frame.height;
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

bool onSomeMonitor(const platform::WindowFrame& frame,
                   std::span<const platform::Monitor> monitors) {
  if (!frame.x || !frame.y) {
    return false;
  }
  const platform::ScreenArea area{*frame.x, *frame.y, frame.width, frame.height};
  for (const auto& monitor : monitors) {
    if (intersect(area, monitor.geometry)) {
      return true;
    }
  }
  return false;
}

std::shared_ptr<FrameAutosave> FrameAutosave::start(std::shared_ptr<platform::Window> window,
                                                    std::shared_ptr<platform::FrameStore> store,
                                                    std::shared_ptr<platform::MainQueue> queue,
                                                    std::string name) {
  std::shared_ptr<FrameAutosave> autosave(
      new FrameAutosave(std::move(window), std::move(store), std::move(queue), std::move(name)));
  autosave->restore();
  autosave->observe();
  return autosave;
}

FrameAutosave::FrameAutosave(std::shared_ptr<platform::Window> window,
                             std::shared_ptr<platform::FrameStore> store,
                             std::shared_ptr<platform::MainQueue> queue, std::string name)
    : window_(std::move(window)),
      store_(std::move(store)),
      queue_(std::move(queue)),
      name_(std::move(name)) {}

FrameAutosave::~FrameAutosave() {
  window_->setFrameObserver(nullptr);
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
  platform::WindowFrame applied = *saved;
  // A position is taken only where the windowing system takes positions and some monitor
  // still shows part of the window there.
  if (!window_->positionsKnown() || !onSomeMonitor(*saved, window_->monitors())) {
    applied.x.reset();
    applied.y.reset();
  }
  window_->applyFrame(applied);
  normal_ = saved;
}

void FrameAutosave::observe() {
  std::weak_ptr<FrameAutosave> weak = weak_from_this();
  window_->setFrameObserver([weak](platform::FrameEvent event) {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    if (event == platform::FrameEvent::closing) {
      self->save();
    } else {
      self->changed();
    }
  });
}

void FrameAutosave::changed() {
  if (savePending_) {
    return;
  }
  savePending_ = true;
  const unsigned ticket = ++saveTicket_;
  std::weak_ptr<FrameAutosave> weak = weak_from_this();
  queue_->postAfter(saveDelay, [weak, ticket] {
    if (const auto self = weak.lock(); self && self->savePending_ && self->saveTicket_ == ticket) {
      self->save();
    }
  });
}

void FrameAutosave::save() {
  savePending_ = false;
  sample();
  if (normal_) {
    store_->save(name_, stored(*normal_));
  }
}

void FrameAutosave::sample() {
  const auto reading = window_->currentFrame();
  if (!reading) {
    return;
  }
  const bool maximized = reading->frame.maximized;
  if (!maximized && !reading->fullScreen) {
    normal_ = reading->frame;
  }
  if (normal_) {
    normal_->maximized = maximized;
  }
}

}  // namespace quendrix::app
