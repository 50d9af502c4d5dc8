/*
 * Drives FrameAutosave with a fake window, a store in memory and a queue whose time the tests
 * advance by hand. A stored frame passes through usableFrame and the monitor checks to the window
 * when the autosave starts; later the window's reports lead back to the store, after 400 ms or at
 * once on closing. The Autosave fixture holds all the parts, and a test must set up store,
 * monitors and position support before it calls start(). The expected values tell what was
 * applied, what was saved and how often.
 */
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

// Key of the frame in the store. The fixture fills, starts and looks up under this one key; with
// different keys a saved frame would not be found.
constexpr const char* name = "QuendrixMain";

WindowFrame frame(int width, int height, std::optional<int> x = {}, std::optional<int> y = {},
                  bool maximized = false) {
  return {width, height, x, y, maximized};
}

// Each field may be missing and is 64 bits wide, so a table can hold half a frame or a height such
// as 99999999999 that does not fit an int.
StoredFrame values(std::optional<std::int64_t> width, std::optional<std::int64_t> height,
                   std::optional<std::int64_t> x = {}, std::optional<std::int64_t> y = {},
                   std::optional<bool> maximized = {}) {
  return {width, height, x, y, maximized};
}

// A shown window with a title bar of 40 and, around both, a border of `border`.
FrameReading reading(WindowFrame shown, bool fullScreen = false, int border = 0) {
  FrameReading result;
  result.frame = shown;
  result.fullScreen = fullScreen;
  // The frame's position is the corner inside the border, and its size leaves out title bar and
  // border. So 1280x1000 at 5,-15 with a border of 5 is visible from 0,-20 with 1290x1050: 1280 +
  // 10 wide, 1000 + 40 + 10 high. A missing position counts as 0.
  result.visible = {shown.x.value_or(0) - border, shown.y.value_or(0) - border,
                    shown.width + 2 * border, shown.height + 40 + 2 * border};
  return result;
}

// A window not shown yet, a store, a queue whose clock the test moves, and the autosave.
struct Autosave {
  Autosave() = default;
  explicit Autosave(const StoredFrame& saved) { store->frames[name] = saved; }

  // Kept apart from the constructors because starting applies the saved frame at once: what a test
  // sets on window or store afterwards comes too late for that.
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
    // The new reading is in place before the report, so whoever reads the window while handling
    // the report sees the new frame and not the one before.
    window->shown = now;
    window->report(FrameEvent::changed);
  }

  // Declared before the window, whose initializer takes it; members are built in the order of
  // their declaration.
  std::shared_ptr<testing::Journal> journal = std::make_shared<testing::Journal>();
  std::shared_ptr<testing::FakeWindow> window =
      std::make_shared<testing::FakeWindow>(journal, platform::WindowDescription{});
  std::shared_ptr<testing::FakeFrameStore> store = std::make_shared<testing::FakeFrameStore>();
  std::shared_ptr<testing::ManualMainQueue> queue = std::make_shared<testing::ManualMainQueue>();
  // Null until start() runs. A test resets it to end the autosave while window, store and queue
  // live on for the checks.
  std::shared_ptr<FrameAutosave> autosave;
};

// A bad size rejects the whole frame, a bad position just the position. Sizes of 100000 pass,
// while 0 and 100001 do not; coordinates may reach 100000 either way from zero. x and y count as a
// pair, so 900x600 with x alone is a frame without a position.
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

// Applied as far as it fits: a position only where the whole title bar lands in a monitor's
// work area, a size at most that work area (the first monitor's without a position).
TEST(FrameAutosave, ASavedFrameIsAppliedBeforeTheWindowIsShownAsFarAsItFits) {
  // Each monitor is its full area followed by its work area. The first loses 24 rows at the
  // bottom, the second nothing.
  const std::vector<Monitor> twoMonitors{{{0, 0, 1280, 1024}, {0, 0, 1280, 1000}},
                                         {{1280, 0, 1920, 1080}, {1280, 0, 1920, 1080}}};
  const std::vector<Monitor> small{{{0, 0, 1600, 1000}, {0, 0, 1600, 1000}}};
  // The size is cut first and the position judged with the cut size. On the small screen 5000x3000
  // becomes 1600x1000, and at x 100 its title bar would end at 1700, past 1600, so the position
  // goes. On the second monitor 1920 wide from 1280 ends exactly at the edge, 3200, and the
  // position stays. The title bar must lie in one monitor: 900 wide from 800 reaches 1700, across
  // the border at 1280. The rows near the bottom agree with a bar 32 high: 968 + 32 = 1000 just
  // fits, 980 + 32 does not.
  const struct {
    const char* what;
    std::optional<StoredFrame> stored;
    bool knowsPositions;
    std::vector<Monitor> monitors;
    std::vector<std::string> applied;
  } cases[] = {
      {"nothing saved", std::nullopt, true, twoMonitors, {}},
      {"unusable", values(900, {}), true, twoMonitors, {}},
      {"size and position", values(900, 600, 40, 30), true, twoMonitors, {"900x600+40+30"}},
      {"on the second monitor",
       values(900, 600, 2000, 100),
       true,
       twoMonitors,
       {"900x600+2000+100"}},
      {"title bar above the screen", values(900, 600, -800, -500), true, twoMonitors, {"900x600"}},
      {"off every monitor", values(900, 600, 5000, 30), true, twoMonitors, {"900x600"}},
      {"controls past the right edge", values(900, 600, 800, 30), true, twoMonitors, {"900x600"}},
      {"title bar below the work area", values(900, 600, 40, 980), true, twoMonitors, {"900x600"}},
      {"title bar at the bottom of the work area",
       values(900, 600, 40, 968),
       true,
       twoMonitors,
       {"900x600+40+968"}},
      {"larger than every monitor", values(40000, 40000), true, twoMonitors, {"1280x1000"}},
      {"larger, placed on the second",
       values(5000, 3000, 1280, 0),
       true,
       twoMonitors,
       {"1920x1080+1280+0"}},
      {"larger than the screen", values(5000, 3000, 100, 100), true, small, {"1600x1000"}},
      {"positions unknown", values(900, 600, 40, 30), false, twoMonitors, {"900x600"}},
      {"maximised", values(900, 600, 40, 30, true), true, twoMonitors, {"900x600+40+30 maximized"}},
      {"no monitor", values(900, 600, 40, 30), true, {}, {}},
  };
  for (const auto& c : cases) {
    Autosave test;
    if (c.stored) {
      test.store->frames[name] = *c.stored;
    }
    test.window->knowsPositions = c.knowsPositions;
    test.window->screens = c.monitors;
    test.start();
    EXPECT_EQ(test.applied(), c.applied) << c.what;
    // Applying a saved frame is no change by the user, so it must not write to the store.
    EXPECT_EQ(test.store->saves, 0) << c.what;
  }
}

// The size applied before the window was shown leaves out its title bar and borders; once they
// show, the whole window is fitted to the work area of its monitor, once.
TEST(FrameAutosave, OnceShownTheWholeWindowIsFittedToItsMonitor) {
  // The work area is 1280x1000. A frame of that size shows 1040 high with its title bar, so 40
  // come off and 960 remain. With a border of 5 the width loses 10 and the height 40 + 10, giving
  // 1270x950, and the position becomes 5,5 so that the border starts at 0,0. Without known
  // positions just the size is corrected.
  const struct {
    const char* what;
    StoredFrame stored;
    bool knowsPositions;
    FrameReading shown;
    std::vector<std::string> applied;
  } cases[] = {
      {"fits", values(900, 600, 40, 30), true, reading(frame(900, 600, 40, 30)), {"900x600+40+30"}},
      {"title bar below the work area",
       values(40000, 40000),
       true,
       reading(frame(1280, 1000, 0, 0)),
       {"1280x1000", "1280x960+0+0"}},
      {"centred too large",
       values(40000, 40000),
       true,
       reading(frame(1280, 1000, 5, -15), false, 5),
       {"1280x1000", "1270x950+5+5"}},
      {"positions unknown",
       values(40000, 40000),
       false,
       reading(frame(1280, 1000)),
       {"1280x1000", "1280x960"}},
  };
  for (const auto& c : cases) {
    Autosave test(c.stored);
    test.window->knowsPositions = c.knowsPositions;
    test.window->screens = {{{0, 0, 1280, 1024}, {0, 0, 1280, 1000}}};
    test.start();
    test.show(c.shown);
    // The same oversized reading again must not add a second correction, so the expected lists end
    // after one.
    test.show(c.shown);  // the window has not taken the new size yet
    EXPECT_EQ(test.applied(), c.applied) << c.what;
  }

  // Maximised, the normal size waits until the window is back from it.
  Autosave maximized(values(40000, 40000, {}, {}, true));
  maximized.start();
  // This reading is as large as it is because the window is maximised, so it must not lead to a
  // correction yet.
  maximized.show(reading(frame(1280, 984, 0, 0, true)));
  EXPECT_EQ(maximized.applied(), std::vector<std::string>{"1280x1024 maximized"});
  // Back at its normal size the window shows 1024 + 40 = 1064 rows on a monitor of 1024, so the
  // height drops to 984.
  maximized.show(reading(frame(1280, 1024, 0, 0)));
  EXPECT_EQ(maximized.applied(), (std::vector<std::string>{"1280x1024 maximized", "1280x984+0+0"}));
}

TEST(FrameAutosave, ChangesAreSavedOnceAfterTheDelay) {
  Autosave test;
  test.start();
  test.show(reading(frame(1100, 720, 90, 152)));
  test.show(reading(frame(1000, 700, 90, 152)));
  // The delay runs from the first change and is not restarted by later ones: the third change
  // comes at 399 ms, yet the save still falls at 400. It takes the frame of that moment, 900x600,
  // not the one that set off the delay.
  test.queue->advance(399ms);
  EXPECT_EQ(test.store->saves, 0) << "saved before the delay";
  test.show(reading(frame(900, 600, 40, 30)));
  test.queue->advance(1ms);
  EXPECT_EQ(test.store->saves, 1);
  EXPECT_EQ(test.saved(), values(900, 600, 40, 30, false)) << "the frame at the time of saving";
  test.queue->advance(10s);
  EXPECT_EQ(test.store->saves, 1) << "saved again without a change";

  // A change after a finished save must start a new delay of its own.
  test.show(reading(frame(800, 500, 40, 30)));
  test.queue->advance(400ms);
  EXPECT_EQ(test.store->saves, 2);
  EXPECT_EQ(test.saved(), values(800, 500, 40, 30, false));
}

TEST(FrameAutosave, MaximisedOrFullScreenTheNormalFrameIsKept) {
  // The last reading has the size of the screen, which is not the size to come back to. So the
  // saved size and position stay those of the earlier normal reading, 900x600 at 40,30, and just
  // the maximised flag follows the window; full screen by itself does not set it.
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
  // No normal reading has come in so far, so the frame applied at the start is the only source for
  // the normal size.
  restored.show(reading(frame(1280, 1000, 0, 0, true)));
  restored.queue->advance(400ms);
  EXPECT_EQ(restored.saved(), values(900, 600, 40, 30, true));
}

TEST(FrameAutosave, ClosingSavesAtOnceAndAPendingChangeIsNotLost) {
  Autosave closing;
  closing.start();
  closing.show(reading(frame(900, 600, 40, 30)));
  // Closing comes while the delayed save is still pending. It has to save at once and also settle
  // the pending one, or advancing the queue would count a second save.
  closing.window->report(FrameEvent::closing);
  EXPECT_EQ(closing.store->saves, 1);
  EXPECT_EQ(closing.saved(), values(900, 600, 40, 30, false));
  closing.queue->advance(400ms);
  EXPECT_EQ(closing.store->saves, 1) << "the pending save ran as well";

  // Ending with a change not yet saved saves it.
  Autosave ending;
  ending.start();
  ending.show(reading(frame(900, 600, 40, 30)));
  // Drops the fixture's hold on the autosave before the 400 ms are over; the queue is not
  // advanced, so the save has to come from the ending itself.
  ending.autosave.reset();
  EXPECT_EQ(ending.saved(), values(900, 600, 40, 30, false));
  // The window lives on here, so an observer left in place could still be called after its
  // autosave has ended.
  EXPECT_FALSE(ending.window->frameObserver) << "the observer outlived the autosave";

  // With nothing changed and nothing seen, there is nothing to save.
  Autosave idle;
  idle.start();
  idle.autosave.reset();
  // The autosave is already gone, so neither its ending nor this late report may write a frame.
  idle.window->report(FrameEvent::closing);
  EXPECT_EQ(idle.store->saves, 0);
}

TEST(FrameAutosave, AWindowNotShownSavesTheFrameItWasGiven) {
  Autosave test(values(900, 600, 40, 30));
  test.start();
  // Without a reading the save falls back on the frame applied at the start. The stored frame had
  // no maximised flag; the saved one says false.
  test.window->report(FrameEvent::changed);  // no reading: not on screen
  test.queue->advance(400ms);
  EXPECT_EQ(test.saved(), values(900, 600, 40, 30, false));
}

// A session that cannot know positions keeps the one another session saved.
TEST(FrameAutosave, WherePositionsAreUnknownThePositionSavedElsewhereIsKept) {
  // The stored 40,30 cannot be applied here, and the reading brings a size alone. The save joins
  // the new 1000x700 with the old position, so a later session that knows positions can still use
  // it.
  Autosave placed(values(900, 600, 40, 30));
  placed.window->knowsPositions = false;
  placed.start();
  placed.show(reading(frame(1000, 700)));
  placed.queue->advance(400ms);
  EXPECT_EQ(placed.saved(), values(1000, 700, 40, 30, false));

  // With no position stored either, x and y stay missing; a made-up 0,0 would look like a real
  // place.
  Autosave unplaced(values(900, 600));
  unplaced.window->knowsPositions = false;
  unplaced.start();
  unplaced.show(reading(frame(1000, 700)));
  unplaced.queue->advance(400ms);
  EXPECT_EQ(unplaced.saved(), values(1000, 700, {}, {}, false));
}

// What is saved is what the window took, so a broken or oversized file is not kept.
TEST(FrameAutosave, TheNextSaveRepairsAFileThatDidNotFit) {
  // Unlike a position that the session cannot know, one that fits no monitor is dropped from the
  // store. 99999 is within the limit of 100000 but lies off the screen, so 900x600 is saved
  // without a position. The oversized frame is saved as it was cut, 1280x1024, with its maximised
  // flag.
  const struct {
    const char* what;
    StoredFrame stored;
    StoredFrame savedAtClose;
  } cases[] = {
      {"oversized", values(40000, 40000, 50000, 50000, true), values(1280, 1024, {}, {}, true)},
      {"huge position", values(900, 600, 99999, 99999), values(900, 600, {}, {}, false)},
      {"no height", values(40000, {}), values(1100, 720, 90, 152, false)},
  };
  for (const auto& c : cases) {
    Autosave test(c.stored);
    test.start();
    // An applied frame can be saved without the window being shown. The row without a height
    // applies nothing, so there a reading has to supply the frame.
    if (!test.window->appliedFrames.empty()) {
      test.window->report(FrameEvent::closing);  // closed before it was shown
    } else {
      test.show(reading(frame(1100, 720, 90, 152)));
      test.queue->advance(400ms);
    }
    EXPECT_EQ(test.saved(), c.savedAtClose) << c.what;
  }
}

}  // namespace
}  // namespace quendrix::app
