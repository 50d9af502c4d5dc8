#include "app/frame_autosave.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/fake_frame_store.h"
#include "tests/support/fake_window.h"
#include "tests/support/manual_main_queue.h"

namespace quendrix::app {
namespace {

using namespace std::chrono_literals;
using platform::FrameEvent;
using platform::FrameReading;
using platform::Monitor;
using platform::StoredFrame;
using platform::WindowFrame;
using testing::describe;

constexpr const char* name = "QuendrixMain";

WindowFrame frame(int width, int height, std::optional<int> x = {}, std::optional<int> y = {},
                  bool maximized = false) {
  return {width, height, x, y, maximized};
}

StoredFrame values(std::optional<std::int64_t> width, std::optional<std::int64_t> height,
                   std::optional<std::int64_t> x = {}, std::optional<std::int64_t> y = {},
                   std::optional<bool> maximized = {}) {
  return {width, height, x, y, maximized};
}

FrameReading reading(WindowFrame shown, bool fullScreen = false) {
  FrameReading result;
  result.frame = shown;
  result.fullScreen = fullScreen;
  return result;
}

// A window not shown yet, a store, a queue whose clock the test moves, and the autosave.
struct Autosave {
  Autosave() = default;
  explicit Autosave(const StoredFrame& saved) { store->frames[name] = saved; }

  void start() { autosave = FrameAutosave::start(window, store, queue, name); }
  std::optional<StoredFrame> saved() const {
    const auto found = store->frames.find(name);
    return found == store->frames.end() ? std::nullopt : std::optional(found->second);
  }
  std::vector<std::string> applied() const {
    std::vector<std::string> text;
    for (const auto& frame : window->appliedFrames) {
      text.push_back(describe(frame));
    }
    return text;
  }
  // The window shows this frame and says it changed.
  void show(const FrameReading& now) {
    window->shown = now;
    window->report(FrameEvent::changed);
  }

  std::shared_ptr<testing::Journal> journal = std::make_shared<testing::Journal>();
  std::shared_ptr<testing::FakeWindow> window =
      std::make_shared<testing::FakeWindow>(journal, platform::WindowDescription{});
  std::shared_ptr<testing::FakeFrameStore> store = std::make_shared<testing::FakeFrameStore>();
  std::shared_ptr<testing::ManualMainQueue> queue = std::make_shared<testing::ManualMainQueue>();
  std::shared_ptr<FrameAutosave> autosave;
};

TEST(FrameAutosave, StoredValuesDescribeAFrameOnlyWithASizeWithinTheLimits) {
  const struct {
    const char* what;
    StoredFrame stored;
    std::optional<WindowFrame> usable;
  } cases[] = {
      {"size and position", values(900, 600, 40, 30, true), frame(900, 600, 40, 30, true)},
      {"size only", values(900, 600), frame(900, 600)},
      {"largest size", values(100000, 100000), frame(100000, 100000)},
      {"far corner", values(900, 600, -100000, 100000), frame(900, 600, -100000, 100000)},
      {"no height", values(900, {}), std::nullopt},
      {"no width", values({}, 600), std::nullopt},
      {"zero width", values(0, 600), std::nullopt},
      {"negative height", values(900, -5), std::nullopt},
      {"width past the limit", values(100001, 600), std::nullopt},
      {"huge height", values(900, 99999999999), std::nullopt},
      {"x without y", values(900, 600, 40, {}), frame(900, 600)},
      {"x past the limit", values(900, 600, 100001, 30), frame(900, 600)},
      {"y past the limit", values(900, 600, 40, -100001), frame(900, 600)},
      {"maximised, no size", values({}, {}, {}, {}, true), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(usableFrame(c.stored), c.usable) << c.what;
  }
}

TEST(FrameAutosave, ASavedFrameIsAppliedBeforeTheWindowIsShown) {
  const std::vector<Monitor> twoMonitors{{{0, 0, 1280, 1024}, {0, 0, 1280, 1000}},
                                         {{1280, 0, 1920, 1080}, {1280, 0, 1920, 1080}}};
  const struct {
    const char* what;
    std::optional<StoredFrame> stored;
    bool knowsPositions;
    std::vector<std::string> applied;
  } cases[] = {
      {"nothing saved", std::nullopt, true, {}},
      {"unusable", values(900, {}), true, {}},
      {"size and position", values(900, 600, 40, 30), true, {"900x600+40+30"}},
      {"on the second monitor", values(900, 600, 2000, 100), true, {"900x600+2000+100"}},
      {"partly on a monitor", values(900, 600, -800, -500), true, {"900x600-800-500"}},
      {"off every monitor", values(900, 600, 5000, 30), true, {"900x600"}},
      {"left of every monitor", values(900, 600, -900, 30), true, {"900x600"}},
      {"positions unknown", values(900, 600, 40, 30), false, {"900x600"}},
      {"maximised", values(900, 600, 40, 30, true), true, {"900x600+40+30 maximized"}},
  };
  for (const auto& c : cases) {
    Autosave test;
    if (c.stored) {
      test.store->frames[name] = *c.stored;
    }
    test.window->knowsPositions = c.knowsPositions;
    test.window->screens = twoMonitors;
    test.start();
    EXPECT_EQ(test.applied(), c.applied) << c.what;
    EXPECT_EQ(test.store->saves, 0) << c.what;
  }
}

TEST(FrameAutosave, ChangesAreSavedOnceAfterTheDelay) {
  Autosave test;
  test.start();
  test.show(reading(frame(1100, 720, 90, 152)));
  test.show(reading(frame(1000, 700, 90, 152)));
  test.queue->advance(399ms);
  EXPECT_EQ(test.store->saves, 0) << "saved before the delay";
  test.show(reading(frame(900, 600, 40, 30)));
  test.queue->advance(1ms);
  EXPECT_EQ(test.store->saves, 1);
  EXPECT_EQ(test.saved(), values(900, 600, 40, 30, false)) << "the frame at the time of saving";
  test.queue->advance(10s);
  EXPECT_EQ(test.store->saves, 1) << "saved again without a change";

  test.show(reading(frame(800, 500, 40, 30)));
  test.queue->advance(400ms);
  EXPECT_EQ(test.store->saves, 2);
  EXPECT_EQ(test.saved(), values(800, 500, 40, 30, false));
}

TEST(FrameAutosave, MaximisedOrFullScreenTheNormalFrameIsKept) {
  const struct {
    const char* what;
    FrameReading last;
    StoredFrame saved;
  } cases[] = {
      {"maximised", reading(frame(1280, 1000, 0, 0, true)), values(900, 600, 40, 30, true)},
      {"full screen", reading(frame(1280, 1024, 0, 0), true), values(900, 600, 40, 30, false)},
      {"full screen from maximised", reading(frame(1280, 1024, 0, 0, true), true),
       values(900, 600, 40, 30, true)},
  };
  for (const auto& c : cases) {
    Autosave test;
    test.start();
    test.show(reading(frame(900, 600, 40, 30)));
    test.queue->advance(400ms);
    test.show(c.last);
    test.queue->advance(400ms);
    EXPECT_EQ(test.saved(), c.saved) << c.what;
  }

  // Maximised from the start, the window saves the normal frame it was given.
  Autosave restored(values(900, 600, 40, 30, true));
  restored.start();
  restored.show(reading(frame(1280, 1000, 0, 0, true)));
  restored.queue->advance(400ms);
  EXPECT_EQ(restored.saved(), values(900, 600, 40, 30, true));
}

TEST(FrameAutosave, ClosingSavesAtOnceAndAPendingChangeIsNotLost) {
  Autosave closing;
  closing.start();
  closing.show(reading(frame(900, 600, 40, 30)));
  closing.window->report(FrameEvent::closing);
  EXPECT_EQ(closing.store->saves, 1);
  EXPECT_EQ(closing.saved(), values(900, 600, 40, 30, false));
  closing.queue->advance(400ms);
  EXPECT_EQ(closing.store->saves, 1) << "the pending save ran as well";

  // Ending with a change not yet saved saves it.
  Autosave ending;
  ending.start();
  ending.show(reading(frame(900, 600, 40, 30)));
  ending.autosave.reset();
  EXPECT_EQ(ending.saved(), values(900, 600, 40, 30, false));
  EXPECT_FALSE(ending.window->frameObserver) << "the observer outlived the autosave";

  // With nothing changed and nothing seen, there is nothing to save.
  Autosave idle;
  idle.start();
  idle.autosave.reset();
  idle.window->report(FrameEvent::closing);
  EXPECT_EQ(idle.store->saves, 0);
}

TEST(FrameAutosave, AWindowNotShownSavesTheFrameItWasGiven) {
  Autosave test(values(900, 600, 40, 30));
  test.start();
  test.window->report(FrameEvent::changed);  // no reading: not on screen
  test.queue->advance(400ms);
  EXPECT_EQ(test.saved(), values(900, 600, 40, 30, false));
}

TEST(FrameAutosave, WherePositionsAreUnknownOnlyTheSizeIsSaved) {
  Autosave test(values(900, 600, 40, 30));
  test.window->knowsPositions = false;
  test.start();
  test.show(reading(frame(1000, 700)));
  test.queue->advance(400ms);
  EXPECT_EQ(test.saved(), values(1000, 700, {}, {}, false));
}

}  // namespace
}  // namespace quendrix::app
