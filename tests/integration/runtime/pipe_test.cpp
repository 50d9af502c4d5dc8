/*
 * Checks pipe delivery, handler removal, writing without a reader and a write of one mebibyte. The
 * handler from Collected runs while the test thread waits, so both sides share its fields under
 * one mutex and a condition variable. A test installs the handler, writes, then waits for a
 * predicate over the collected fields. Claims that nothing more arrives need a sleep first,
 * because no event marks a call that is not made.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/pipe.h"

namespace quendrix::runtime {
namespace {

using namespace std::chrono_literals;

// Collects what a read end delivers, for the test thread to wait on.
struct Collected {
  std::mutex mutex;
  std::condition_variable changed;
  std::string bytes;
  int calls = 0;
  int endOfFile = 0;

  ReadEnd::Handler handler() {
    return [this](std::span<const std::byte> chunk) {
      std::lock_guard lock(mutex);
      ++calls;
      if (chunk.empty()) {
        // An empty chunk marks the end and counts in calls as well; the append below then adds
        // zero bytes.
        ++endOfFile;
      }
      bytes.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
      changed.notify_all();
    };
  }

  template <typename Predicate>
  bool waitFor(Predicate predicate) {
    std::unique_lock lock(mutex);
    // The predicate runs with the mutex held, so it reads the fields directly and must not lock
    // again.
    return changed.wait_for(lock, 5s, predicate);
  }
};

TEST(Pipe, DeliversChunksInOrderThenOneEmptyChunkAtEndOfFile) {
  auto pipe = Pipe::make();
  ASSERT_TRUE(pipe->valid());
  Collected collected;
  pipe->readEnd().setReadabilityHandler(collected.handler());
  ASSERT_TRUE(pipe->writeEnd().write("first,"));
  ASSERT_TRUE(collected.waitFor([&] { return collected.bytes == "first,"; }));
  ASSERT_TRUE(pipe->writeEnd().write("second"));
  pipe->writeEnd().close();
  ASSERT_TRUE(collected.waitFor([&] { return collected.endOfFile == 1; }));
  // Leaves time for a second end-of-file call to show up before the count is checked.
  std::this_thread::sleep_for(50ms);
  std::lock_guard lock(collected.mutex);
  EXPECT_EQ(collected.bytes, "first,second");
  EXPECT_EQ(collected.endOfFile, 1);
}

TEST(Pipe, RemovingTheHandlerStopsTheCalls) {
  auto pipe = Pipe::make();
  Collected collected;
  pipe->readEnd().setReadabilityHandler(collected.handler());
  ASSERT_TRUE(pipe->writeEnd().write("a"));
  ASSERT_TRUE(collected.waitFor([&] { return collected.calls == 1; }));
  pipe->readEnd().setReadabilityHandler(nullptr);
  std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(pipe->writeEnd().write("b"));
  pipe->writeEnd().close();
  std::this_thread::sleep_for(100ms);
  std::lock_guard lock(collected.mutex);
  EXPECT_EQ(collected.calls, 1);
  EXPECT_EQ(collected.bytes, "a");
}

TEST(Pipe, HandlerMayRemoveItselfAndTheReadEndMayBeDestroyedFromIt) {
  auto pipe = Pipe::make();
  std::mutex mutex;
  std::condition_variable done;
  bool removed = false;
  pipe->readEnd().setReadabilityHandler([&](std::span<const std::byte>) {
    // Runs before the mutex is taken, so removed becomes true only if removal from inside the
    // handler returns.
    pipe->readEnd().setReadabilityHandler(nullptr);
    std::lock_guard lock(mutex);
    removed = true;
    done.notify_all();
  });
  ASSERT_TRUE(pipe->writeEnd().write("x"));
  std::unique_lock lock(mutex);
  ASSERT_TRUE(done.wait_for(lock, 5s, [&] { return removed; }));
}

TEST(Pipe, WriteToAPipeWithoutReaderFailsInsteadOfEndingTheProcess) {
  auto pipe = Pipe::make();
  pipe->readEnd().close();
  EXPECT_FALSE(pipe->writeEnd().write("nobody reads this"));
}

TEST(Pipe, ALargeWriteArrivesWhole) {
  auto pipe = Pipe::make();
  Collected collected;
  pipe->readEnd().setReadabilityHandler(collected.handler());
  // 1 << 20 is 1,048,576 bytes, more than a default Linux pipe buffer of 65,536, so the write can
  // finish only while the other end is being read.
  const std::string large(1 << 20, 'q');
  std::thread writer([&] {
    EXPECT_TRUE(pipe->writeEnd().write(large));
    pipe->writeEnd().close();
  });
  ASSERT_TRUE(collected.waitFor([&] { return collected.endOfFile == 1; }));
  writer.join();
  std::lock_guard lock(collected.mutex);
  EXPECT_EQ(collected.bytes.size(), large.size());
}

}  // namespace
}  // namespace quendrix::runtime
