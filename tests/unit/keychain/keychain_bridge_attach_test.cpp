// The bridge attached to an engine's process object, driven through the real pipes and a real
// child process.
#include <chrono>
#include <thread>

#include "runtime/process.h"
#include "tests/unit/keychain/keychain_bridge_fixture.h"

namespace quendrix::keychain {
namespace {

using namespace std::chrono_literals;
using testing::LineCollector;

// Null when the stream holds something other than a pipe, since get_if on a variant reports a
// mismatch as a null pointer instead of throwing.
std::shared_ptr<runtime::Pipe> pipeOf(const runtime::StandardStream& stream) {
  const auto* pipe = std::get_if<std::shared_ptr<runtime::Pipe>>(&stream);
  return pipe ? *pipe : nullptr;
}

bool write(runtime::Pipe& pipe, std::string_view text) {
  return pipe.writeEnd().write(text);
}

// Polls until the condition holds or two seconds have passed.
template <class Condition>
bool eventually(Condition condition) {
  // The condition is tested before the clock on each round, so it runs at least once, and one that
  // comes true during the last sleep still counts even if the deadline has passed meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(KeychainAttachTest, AddsTheChannelVariableToTheEnvironmentAlreadySet) {
  struct Case {
    std::optional<runtime::Environment> before;
    runtime::Environment after;
  };
  // Variables already set are kept, a task without an environment ends up with the channel
  // variable alone, and an earlier value is replaced: "test" becomes "app".
  const Case cases[] = {
      {runtime::Environment{{"HOME", "/home/u"}, {"PATH", "/usr/bin:/bin"}},
       {{"HOME", "/home/u"}, {"PATH", "/usr/bin:/bin"}, {"QUENDRIX_KEYCHAIN", "app"}}},
      {std::nullopt, {{"QUENDRIX_KEYCHAIN", "app"}}},
      {runtime::Environment{{"QUENDRIX_KEYCHAIN", "test"}}, {{"QUENDRIX_KEYCHAIN", "app"}}},
  };
  for (const auto& c : cases) {
    runtime::Task task;
    if (c.before) {
      task.setEnvironment(*c.before);
    }
    auto bridge = KeychainBridge::create(std::make_shared<MemoryKeychainStore>());
    bridge->attach(task);
    EXPECT_EQ(task.environment(), c.after);
    // Comparing addresses shows that the task holds the bridge's own pipes, not others like them:
    // requests arrive over standard error and replies leave over standard input. Standard output
    // stays inherited, so the engine can use it freely.
    EXPECT_EQ(pipeOf(task.standardInput()).get(), &Access::toEngine(*bridge));
    EXPECT_EQ(pipeOf(task.standardError()).get(), &Access::fromEngine(*bridge));
    EXPECT_TRUE(std::holds_alternative<runtime::Inherit>(task.standardOutput()));
    EXPECT_EQ(Access::queueLabel(*bridge), "com.quendrix.keychain");
  }
}

// The engine's side of an attached task that is never launched: the test writes what the
// engine would write on its standard error and reads what it would read on its standard input.
class AttachedBridgeTest : public ::testing::Test {
 protected:
  // Attaches the bridge; the store is seeded before, as the migration starts right away.
  void attach() {
    bridge->attach(*task);
    engineError = pipeOf(task->standardError());
    engineInput = pipeOf(task->standardInput());
  }

  // Starts reading what the bridge writes to the engine.
  LineCollector& replies() {
    // Made on first use and then kept, so lines already collected count again in a later wait:
    // waitForLines(2) after waitForLines(1) starts with the same first line. A test that never
    // calls this can close the reading end itself.
    if (!collector) {
      collector = std::make_unique<LineCollector>(engineInput->readEnd());
    }
    return *collector;
  }

  std::shared_ptr<MemoryKeychainStore> store = std::make_shared<MemoryKeychainStore>();
  std::shared_ptr<KeychainBridge> bridge = KeychainBridge::create(store);
  std::unique_ptr<runtime::Task> task = std::make_unique<runtime::Task>();
  // Both pipes are null until attach has run. The fixture shares their ownership, so they stay
  // usable after the bridge has been released.
  std::shared_ptr<runtime::Pipe> engineError;
  std::shared_ptr<runtime::Pipe> engineInput;
  // Declared after the pipes and therefore destroyed before them, while engineInput still holds
  // the pipe being read.
  std::unique_ptr<LineCollector> collector;
};

TEST_F(AttachedBridgeTest, TheMigrationRunsBeforeTheFirstRequest) {
  store->put(Set::login, "old", "legacy");
  attach();
  ASSERT_TRUE(write(*engineError, getLine(1, "old")));
  EXPECT_EQ(replies().waitForLines(1),
            std::vector<std::string>{"{\"id\":1,\"ok\":true,\"value\":\"legacy\"}"});
  const auto calls = store->calls();
  ASSERT_FALSE(calls.empty());
  // The listing comes first although the request was written right after attaching, so the
  // migration was ahead of it on the queue.
  EXPECT_EQ(calls[0].call, Call::listLoginItems);
  // The migration moved it already: the get found it in the data-protection set at once.
  ASSERT_GE(calls.size(), 2u);
  // One read of the data-protection set ends the log. A get that ran ahead of the migration would
  // have missed there and gone on to the login set.
  EXPECT_EQ(calls.back(),
            (MemoryKeychainStore::Record{Call::copyData, {"quendrix.app", "old", true}}));
}

TEST_F(AttachedBridgeTest, AnswersRequestsOverThePipesInTheirOrder) {
  attach();
  std::vector<std::string> expected;
  std::string batch;
  for (int id = 1; id <= 400; ++id) {
    // Five accounts share 400 sets, so each get must see the set just before it: id 7 stores "7"
    // under a2, and the get with id -7 must return "7", not the "2" stored earlier or the "12"
    // stored later. The negative ids tell the two kinds of reply apart, and the untagged note
    // lines add nothing to the expected replies.
    const std::string account = "a" + std::to_string(id % 5);
    batch += "note " + std::to_string(id) + "\n";
    batch += "QXKC {\"id\":" + std::to_string(id) + ",\"op\":\"set\",\"account\":\"" + account +
             "\",\"value\":\"" + std::to_string(id) + "\"}\n";
    batch += getLine(-id, account);
    expected.push_back("{\"id\":" + std::to_string(id) + ",\"ok\":true}");
    expected.push_back("{\"id\":" + std::to_string(-id) + ",\"ok\":true,\"value\":\"" +
                       std::to_string(id) + "\"}");
  }
  // Written in pieces that cut lines anywhere.
  for (std::size_t offset = 0; offset < batch.size(); offset += 997) {
    // The last piece is shorter, as substr stops at the end of the batch.
    ASSERT_TRUE(write(*engineError, std::string_view(batch).substr(offset, 997)));
  }
  EXPECT_EQ(replies().waitForLines(expected.size()), expected);
}

TEST_F(AttachedBridgeTest, APartialLineAtEndOfFileIsNeverAnswered) {
  attach();
  // Thirty characters of the second line end inside the word "account", so it has neither complete
  // JSON nor a newline when the pipe closes.
  ASSERT_TRUE(write(*engineError, getLine(1) + getLine(2).substr(0, 30)));
  engineError->writeEnd().close();
  EXPECT_EQ(replies().waitForLines(1), std::vector<std::string>{notFound(1)});
  // The reply to the whole line is already there; the further 100 ms are given to a second one,
  // which must not come.
  EXPECT_EQ(replies().waitForLines(2, 100ms), std::vector<std::string>{notFound(1)});
}

TEST_F(AttachedBridgeTest, AWriteThatFailsIsIgnoredAndTheNextLineIsHandled) {
  attach();
  // The engine has stopped reading its standard input.
  engineInput->readEnd().close();
  ASSERT_TRUE(
      write(*engineError, "QXKC {\"id\":1,\"op\":\"set\",\"account\":\"a\",\"value\":\"v\"}\n"));
  ASSERT_TRUE(write(*engineError, "QXKC {\"id\":2,\"op\":\"delete\",\"account\":\"a\"}\n"));
  // The store is empty, so the set makes an update that finds nothing and then an add. With the
  // migration's listing that is three calls, and the fourth belongs to the delete.
  EXPECT_TRUE(eventually([&] { return store->calls().size() >= 4; }));  // list, update, add, ...
  // The count does not say which calls were made, so the log is also searched for a removal, proof
  // that the second line was handled after the first reply could not be written.
  EXPECT_TRUE(eventually([&] {
    for (const auto& call : store->calls()) {
      if (call.call == Call::remove) {
        return true;
      }
    }
    return false;
  }));
}

TEST_F(AttachedBridgeTest, ChunksAfterTheBridgeIsReleasedAreDropped) {
  attach();
  std::weak_ptr<KeychainBridge> weak = bridge;
  // Work queued by attach, such as the migration, is finished before the test gives up its
  // reference.
  Access::drainQueue(*bridge);
  bridge.reset();
  // Polled, not expected at once, which allows for another thread that still holds a reference for
  // a moment.
  ASSERT_TRUE(eventually([&] { return weak.expired(); }));
  // The write still succeeds because the fixture keeps the pipe open.
  ASSERT_TRUE(write(*engineError, getLine(1)));
  EXPECT_EQ(replies().waitForLines(1, 100ms), std::vector<std::string>{});
}

TEST(KeychainChildTest, AChildProcessTalksToTheBridgeOverItsStandardStreams) {
  auto store = std::make_shared<MemoryKeychainStore>();
  store->put(Set::login, "legacy", "from before");
  auto bridge = KeychainBridge::create(store);
  runtime::Task task;
  // The script waits in read after each of its first three requests, so a missing reply would hold
  // it there. The second request follows an untagged line and ends in a carriage return; the
  // fourth has no newline and so never becomes a complete line.
  task.setExecutable("/bin/sh");
  // The engine: diagnostics longer than one read, three requests, and what it saw.
  task.setArguments(
      {"-c",
       "head -c 150000 /dev/zero | tr '\\0' x >&2; echo >&2\n"
       "printf 'QXKC {\"id\":1,\"op\":\"set\",\"account\":\"k\",\"value\":\"v1\"}\\n' >&2\n"
       "read -r one\n"
       "printf 'starting\\nQXKC {\"id\":2,\"op\":\"get\",\"account\":\"k\"}\\r\\n' >&2\n"
       "read -r two\n"
       "printf 'QXKC {\"id\":3,\"op\":\"get\",\"account\":\"legacy\"}\\n' >&2\n"
       "read -r three\n"
       "printf '%s\\n' \"$one\" \"$two\" \"$three\" \"$QUENDRIX_KEYCHAIN\" \"$HOME\"\n"
       "printf 'QXKC {\"id\":4,\"op\":\"get\",\"account\":\"k\"}' >&2\n"});
  // PATH lets the shell find head and tr. HOME is printed by the script to show that variables set
  // before attaching reach the child next to the added one.
  task.setEnvironment({{"HOME", "/nonexistent/home"}, {"PATH", "/usr/bin:/bin"}});
  auto output = runtime::Pipe::make();
  task.setStandardOutput(output);
  LineCollector lines(output->readEnd());
  bridge->attach(task);
  ASSERT_EQ(task.launch(), std::nullopt);
  EXPECT_EQ(lines.waitForEnd(),
            (std::vector<std::string>{
                "{\"id\":1,\"ok\":true}", "{\"id\":2,\"ok\":true,\"value\":\"v1\"}",
                "{\"id\":3,\"ok\":true,\"value\":\"from before\"}", "app", "/nonexistent/home"}));
  EXPECT_TRUE(eventually([&] { return !task.isRunning(); }));
  // The value was moved, not copied, so the login set no longer has it.
  EXPECT_FALSE(store->item(Set::login, "legacy"));
}

}  // namespace
}  // namespace quendrix::keychain
