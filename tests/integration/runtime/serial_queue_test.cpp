/*
 * Checks the order, exclusion and shutdown of a serial queue, and the deadlines of a run loop.
 * Jobs record what they see in local variables, and a sync call afterwards makes the test thread
 * wait until the earlier jobs are done. The run loop, in contrast, runs its jobs on the thread
 * that calls runUntil, so its tests can use plain variables.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/run_loop.h"
#include "runtime/serial_queue.h"

namespace quendrix::runtime {
namespace {

using namespace std::chrono_literals;

TEST(SerialQueue, RunsJobsOneAtATimeInSubmissionOrder) {
  SerialQueue queue("test.order");
  std::vector<int> order;  // touched by the queue's thread only, read after sync
  std::atomic<int> running = 0;
  bool overlapped = false;
  for (int i = 0; i < 100; ++i) {
    queue.async([&, i] {
      // fetch_add returns the value before the addition, so anything but 0 means another job is
      // between its add and its subtract.
      if (running.fetch_add(1) != 0) {
        overlapped = true;
      }
      order.push_back(i);
      running.fetch_sub(1);
    });
  }
  // Works as a barrier: jobs run in submission order, so once this empty one returns, the hundred
  // before it have finished and their results can be read.
  queue.sync([] {});
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(order[i], i);
  }
  EXPECT_FALSE(overlapped);
}

TEST(SerialQueue, SyncReturnsOnlyAfterItsJobRanBehindEarlierOnes) {
  SerialQueue queue("test.sync");
  std::atomic<bool> slowDone = false;
  queue.async([&] {
    std::this_thread::sleep_for(50ms);
    slowDone = true;
  });
  bool ran = false;
  queue.sync([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(slowDone);
}

TEST(SerialQueue, SyncAndAsyncJobsFromTwoThreadsNeverOverlap) {
  SerialQueue queue("test.mixed");
  std::atomic<int> running = 0;
  std::atomic<bool> overlapped = false;
  int count = 0;  // touched only by jobs of the queue
  auto job = [&] {
    if (running.fetch_add(1) != 0) {
      overlapped = true;
    }
    ++count;
    std::this_thread::yield();
    running.fetch_sub(1);
  };
  std::thread other([&] {
    for (int i = 0; i < 500; ++i) {
      queue.async(job);
    }
  });
  for (int i = 0; i < 500; ++i) {
    queue.sync(job);
  }
  other.join();
  // The join above means the other thread's 500 jobs are already submitted, so this one is queued
  // behind them.
  queue.sync([] {});
  EXPECT_FALSE(overlapped);
  queue.sync([&] { EXPECT_EQ(count, 1000); });
}

TEST(SerialQueue, DestructionDropsJobsThatHaveNotStarted) {
  // Shared and captured by value, so the counter lives as long as a job that may still touch it.
  auto ran = std::make_shared<std::atomic<int>>(0);
  {
    SerialQueue queue("test.drop");
    // Keeps the queue busy for 100 ms, so the ten jobs behind it are still waiting when the scope
    // ends.
    queue.async([] { std::this_thread::sleep_for(100ms); });
    for (int i = 0; i < 10; ++i) {
      queue.async([ran] { ++*ran; });
    }
  }
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(*ran, 0);
}

TEST(SerialQueue, AJobMayReleaseTheLastReferenceToItsQueue) {
  auto queue = std::make_shared<SerialQueue>("test.self");
  std::atomic<bool> released = false;
  // The lambda is mutable because it resets its own copy of the pointer, which is the last one if
  // the reset below has already happened.
  queue->async([&released, held = queue]() mutable {
    held.reset();
    released = true;
  });
  queue.reset();
  for (int i = 0; i < 100 && !released; ++i) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(released);
}

TEST(RunLoop, RunsPostedJobsUntilTheDeadline) {
  RunLoop loop;
  int ran = 0;
  std::thread poster([&] { loop.post([&] { ++ran; }); });
  // Joining first makes sure the job is posted before the loop starts.
  poster.join();
  const auto start = std::chrono::steady_clock::now();
  loop.runUntil(start + 100ms);
  EXPECT_EQ(ran, 1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
}

// A delayed job runs once its time has come, in order with the others, and one that falls due
// after the deadline waits for a later run.
TEST(RunLoop, RunsDelayedJobsWhenTheyFallDue) {
  RunLoop loop;
  std::vector<std::string> ran;
  const auto start = std::chrono::steady_clock::now();
  loop.postAfter(60ms, [&] { ran.push_back("late"); });
  loop.postAfter(20ms, [&] { ran.push_back("early"); });
  loop.postAfter(10s, [&] { ran.push_back("too late"); });
  loop.post([&] { ran.push_back("now"); });
  loop.runUntil(start + 200ms);
  // By due time the jobs are now at 0, early at 20 ms and late at 60 ms; the one at 10 s lies past
  // the 200 ms deadline.
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "early", "late"}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
}  // namespace quendrix::runtime
