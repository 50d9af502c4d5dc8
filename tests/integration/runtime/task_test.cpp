/*
 * Starts real child processes through Task and checks what they inherit, how failed launches are
 * reported, and how children and their groups end. A test configures a Task, attaches an Output or
 * Ending before launch so that nothing is missed, launches, then waits on that object with a time
 * limit. Output gathers pipe text until end of file, while Ending records the termination report.
 * Leftover zombies are looked for in /proc, where a process keeps its entry until it is reaped.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "runtime/process.h"

namespace quendrix::runtime {
namespace {

using namespace std::chrono_literals;

// Everything a child wrote on one pipe, up to end of file. The reader thread may still report
// the end of file after the test has its text, so what it writes to outlives this object.
class Output {
 public:
  explicit Output(const std::shared_ptr<Pipe>& pipe) {
    // state_ is already set by its member initializer when this body runs, so the handler can copy
    // the pointer instead of capturing this.
    pipe->readEnd().setReadabilityHandler([state = state_](std::span<const std::byte> chunk) {
      std::lock_guard lock(state->mutex);
      if (chunk.empty()) {
        state->ended = true;
      } else {
        state->text.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
      }
      state->changed.notify_all();
    });
  }

  // End of file comes only when no process holds the write end any more, so this also waits for
  // descendants that inherited it. After ten seconds it records a test failure and still returns
  // the text so far.
  std::string wait() {
    std::unique_lock lock(state_->mutex);
    EXPECT_TRUE(state_->changed.wait_for(lock, 10s, [&] { return state_->ended; }));
    return state_->text;
  }

  // The text so far, once it holds `piece` or the pipe has ended.
  std::string waitFor(const std::string& piece) {
    std::unique_lock lock(state_->mutex);
    // The result is dropped on purpose: after a timeout the caller gets whatever has arrived and
    // judges it by its own checks.
    state_->changed.wait_for(
        lock, 10s, [&] { return state_->ended || state_->text.find(piece) != std::string::npos; });
    return state_->text;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::string text;
    bool ended = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The termination a handler reported, for the test thread.
class Ending {
 public:
  Task::TerminationHandler handler() {
    // Captures this, so the Ending must outlive any call of the handler. Counting the calls lets a
    // test tell one report from two.
    return [this](Termination termination) {
      std::lock_guard lock(mutex_);
      ++calls_;
      termination_ = termination;
      changed_.notify_all();
    };
  }
  // Returns an empty optional if no report comes within ten seconds, so callers assert on it
  // before reading the fields.
  std::optional<Termination> wait() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 10s, [&] { return calls_ > 0; });
    return termination_;
  }
  int calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Termination> termination_;
  int calls_ = 0;
};

// The processes this thread started that are not reaped yet, zombies included.
std::string childrenOfThisThread() {
  // The kernel lists a child under the thread that forked it, so this has to be called on the
  // launching thread. With no children the line is empty, and so is the result.
  std::ifstream file("/proc/self/task/" + std::to_string(::gettid()) + "/children");
  std::string text;
  std::getline(file, text);
  return text;
}

// Returns what the script wrote to standard output, up to end of file. Input and errors go to the
// null device, so a script cannot wait for the terminal and its error messages are not part of the
// result. A failed launch is recorded as a test failure.
std::string runShell(const std::string& script, Environment environment = {}) {
  Task task;
  task.setExecutable("/bin/sh");
  task.setArguments({"-c", script});
  task.setEnvironment(std::move(environment));
  auto out = Pipe::make();
  task.setStandardOutput(out);
  task.setStandardInput(NullDevice{});
  task.setStandardError(NullDevice{});
  Output output(out);
  EXPECT_EQ(task.launch(), std::nullopt);
  return output.wait();
}

TEST(Task, ChildSeesExactlyTheGivenEnvironmentAndArguments) {
  ::setenv("QUENDRIX_TEST_LEAK", "must not reach the child", 1);
  // PWD is filtered out because the shell sets it by itself. The value "a b=c" shows that only the
  // first "=" separates name from value. With no arguments after the script, "$@" expands to
  // nothing and $0 is the program's own name, so printf writes just "/bin/sh|".
  const std::string seen =
      runShell("env | grep -v '^PWD=' | sort; printf '%s|' \"$0\" \"$@\"",
               {{"HOME", "/home/someone"}, {"PATH", "/usr/bin:/bin"}, {"ODD", "a b=c"}});
  EXPECT_EQ(seen, "HOME=/home/someone\nODD=a b=c\nPATH=/usr/bin:/bin\n/bin/sh|");
}

TEST(Task, ChildStartsInTheGivenFolderWhateverTheShells) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("quendrix-cwd-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  Task task;
  task.setExecutable("/bin/pwd");
  // With -P pwd prints the path with symbolic links resolved, which is why the expected value is
  // the canonical form of the folder.
  task.setArguments({"-P"});
  task.setEnvironment({});
  task.setWorkingDirectory(folder);
  auto out = Pipe::make();
  task.setStandardOutput(out);
  task.setStandardError(NullDevice{});
  Output output(out);
  ASSERT_EQ(task.launch(), std::nullopt);
  EXPECT_EQ(output.wait(), std::filesystem::canonical(folder).string() + "\n");
  // The change of folder must happen in the child alone; the test process stays where it was.
  EXPECT_NE(std::filesystem::current_path(), std::filesystem::canonical(folder));

  // A folder that cannot be entered fails the launch with the one-line description, and no
  // child is left behind.
  Task missing;
  missing.setExecutable("/bin/pwd");
  missing.setEnvironment({});
  missing.setWorkingDirectory(folder / "gone");
  const auto error = missing.launch();
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->find('\n'), std::string::npos) << *error;
  EXPECT_FALSE(missing.isRunning());
  EXPECT_EQ(childrenOfThisThread(), "");
  std::filesystem::remove_all(folder);
}

TEST(Task, ChildHasOnlyTheThreeStandardDescriptors) {
  // Descriptors that the shell leaks without close-on-exec stay out of the child too.
  int leaked = ::dup(1);
  ASSERT_GE(leaked, 3);
  // $$ is the pid of the shell that the Task launched, so the listing shows that process's
  // descriptors.
  const std::string seen = runShell("ls /proc/$$/fd");
  ::close(leaked);
  EXPECT_EQ(seen, "0\n1\n2\n");
}

TEST(Task, SignalMaskAndDispositionsAreResetInTheChild) {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGHUP, SIG_IGN);
  // Ignored signals and the blocked mask both survive exec, so without a reset in the child these
  // settings would reach the program. The mask has to stay in place until the launch is over.
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
  // exec turns the shell itself into grep, so /proc/self is the launched process and not a child
  // of it.
  const std::string seen = runShell("exec grep -E '^Sig(Ign|Blk)' /proc/self/status");
  ::pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
  ::signal(SIGHUP, SIG_DFL);
  // Each mask has bit n-1 set for signal n. Inherited SIGHUP (1) and SIGPIPE (13) would make
  // SigIgn end in 1001, and SIGUSR1 (10 on x86 and ARM) would make SigBlk end in 0200.
  EXPECT_EQ(seen, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

TEST(Task, StandardInputPipeReachesTheChild) {
  Task task;
  task.setExecutable("/bin/cat");
  task.setEnvironment({});
  auto in = Pipe::make();
  auto out = Pipe::make();
  task.setStandardInput(in);
  task.setStandardOutput(out);
  task.setStandardError(NullDevice{});
  Output output(out);
  ASSERT_EQ(task.launch(), std::nullopt);
  ASSERT_TRUE(in->writeEnd().write("echoed\n"));
  // cat ends only when its input does, so the output would not reach end of file while this end
  // stays open.
  in->writeEnd().close();
  EXPECT_EQ(output.wait(), "echoed\n");
}

struct LaunchFailureCase {
  const char* name;
  std::string path;
  // GoogleTest finds this by argument-dependent lookup and prints the case by name instead of
  // dumping its bytes.
  friend void PrintTo(const LaunchFailureCase& c, std::ostream* out) { *out << c.name; }
};

class TaskLaunchFailure : public testing::TestWithParam<LaunchFailureCase> {};

TEST_P(TaskLaunchFailure, IsReportedByLaunchWithOneLineNamingTheFile) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("quendrix-task-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "plain") << "#!/bin/sh\n";
  ::chmod((folder / "plain").c_str(), 0644);
  // "missing/node" names nothing, "plain" exists without an execute bit, and an empty path joined
  // to the folder gives the folder itself with a trailing slash.
  const auto path = (folder / GetParam().path).string();
  Task task;
  Ending ending;
  task.setExecutable(path);
  task.setEnvironment({});
  task.setTerminationHandler(ending.handler());
  auto error = task.launch();
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find(path), std::string::npos) << *error;
  EXPECT_EQ(error->find('\n'), std::string::npos) << *error;
  EXPECT_FALSE(task.isRunning());
  // Gives a wrongly sent termination report time to arrive, since a failed launch must be told by
  // the return value alone.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(ending.calls(), 0);
  EXPECT_EQ(childrenOfThisThread(), "") << "the child that could not start was not reaped";
  std::filesystem::remove_all(folder);
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TaskLaunchFailure,
                         testing::Values(LaunchFailureCase{"missing", "missing/node"},
                                         LaunchFailureCase{"notExecutable", "plain"},
                                         LaunchFailureCase{"folder", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Task, ExecutableIsNotLookedUpOnPath) {
  Task task;
  task.setExecutable("sh");
  // A search along this PATH would find a shell, so the launch fails only if the bare name is
  // taken as a path as it stands.
  task.setEnvironment({{"PATH", "/bin:/usr/bin"}});
  EXPECT_TRUE(task.launch().has_value());
}

TEST(Task, TerminationIsReportedOnceWithReasonAndStatusAndTheChildIsReaped) {
  struct Case {
    std::string script;
    // status is the exit code for an exit and the signal number for a signal: the shell that kills
    // itself gives 9, not the 137 a shell would show for it.
    Termination expected;
  } cases[] = {
      {"exit 0", {TerminationReason::exit, 0}},
      {"exit 3", {TerminationReason::exit, 3}},
      {"kill -KILL $$", {TerminationReason::uncaughtSignal, SIGKILL}},
  };
  for (const auto& c : cases) {
    Task task;
    Ending ending;
    task.setExecutable("/bin/sh");
    task.setArguments({"-c", c.script});
    task.setEnvironment({});
    task.setTerminationHandler(ending.handler());
    ASSERT_EQ(task.launch(), std::nullopt);
    // Kept from before the end, to look up the /proc entry afterwards.
    const pid_t pid = *task.processIdentifier();
    auto termination = ending.wait();
    ASSERT_TRUE(termination) << c.script;
    EXPECT_EQ(termination->reason, c.expected.reason) << c.script;
    EXPECT_EQ(termination->status, c.expected.status) << c.script;
    EXPECT_FALSE(task.isRunning());
    // A zombie would still have its entry, so this shows that the child was reaped by the time its
    // end was reported.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid))) << "zombie left";
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ending.calls(), 1);
  }
}

TEST(Task, TerminateSendsSigtermWhileRunningAndNothingAfter) {
  Task task;
  Ending ending;
  task.setExecutable("/bin/sleep");
  task.setArguments({"30"});
  task.setEnvironment({});
  task.setTerminationHandler(ending.handler());
  ASSERT_EQ(task.launch(), std::nullopt);
  EXPECT_TRUE(task.isRunning());
  task.terminate();
  auto termination = ending.wait();
  ASSERT_TRUE(termination);
  EXPECT_EQ(termination->reason, TerminationReason::uncaughtSignal);
  EXPECT_EQ(termination->status, SIGTERM);
  task.terminate();  // reaped: must not signal whatever has the pid now
  EXPECT_FALSE(task.isRunning());
}

// A quit waits a bounded moment for its engine: it returns at the child's end, or at the limit.
TEST(Task, WaitUntilExitReturnsAtTheEndOrAtTheLimit) {
  Task never;
  // A Task that was never launched counts as ended, even with a limit of zero.
  EXPECT_TRUE(never.waitUntilExit(std::chrono::milliseconds(0)));

  Task task;
  task.setExecutable("/bin/sleep");
  task.setArguments({"30"});
  task.setEnvironment({});
  ASSERT_EQ(task.launch(), std::nullopt);
  // Running into the limit only returns false; the child keeps running until the terminate call
  // below.
  EXPECT_FALSE(task.waitUntilExit(std::chrono::milliseconds(50)));
  task.terminate();
  EXPECT_TRUE(task.waitUntilExit(std::chrono::seconds(10)));
  EXPECT_FALSE(task.isRunning());
}

// A child in a group of its own that ignores SIGTERM, and a grandchild that holds its output
// and would outlive it: both are gone once the grace has passed, and the output ends.
TEST(Task, EndingTheGroupTakesEverythingTheChildStarted) {
  struct Case {
    const char* name;
    const char* script;
    bool killed;  // the grace runs out
  };
  // In the first case both processes die of SIGTERM at once. In the second the shell ignores it,
  // and the sleep started after the trap inherits that. In the third the child exits by itself,
  // while the ignored signal carries over exec into the sleep that stays behind.
  const Case cases[] = {
      {"ends on request", "sleep 30 & echo $!; wait", false},
      {"ignores SIGTERM", "trap '' TERM; sleep 30 & echo $!; while :; do sleep 0.05; done", true},
      {"leaves a grandchild", "(trap '' TERM; exec sleep 30) & echo $!; exit 0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Task task;
    task.setExecutable("/bin/sh");
    task.setArguments({"-c", c.script});
    task.setEnvironment({});
    task.setOwnProcessGroup(true);
    auto out = Pipe::make();
    task.setStandardOutput(out);
    Output output(out);
    ASSERT_EQ(task.launch(), std::nullopt);
    const std::string first = output.waitFor("\n");
    ASSERT_FALSE(first.empty());
    // The script prints $!, the pid of its background process; stoi stops at the newline.
    const pid_t grandchild = std::stoi(first);
    // The child leads its group, so the group id equals the child's pid, and the grandchild
    // inherits it.
    EXPECT_EQ(::getpgid(grandchild), *task.processIdentifier());
    // Holds in the third case too, where the child may already be gone: a group lives as long as
    // one member does.
    EXPECT_TRUE(task.groupAlive());

    const auto start = std::chrono::steady_clock::now();
    task.endGroup(500ms);
    const auto took = std::chrono::steady_clock::now() - start;
    // Compares both ways: where something ignores SIGTERM the full 500 ms must pass, and where
    // nothing does the call must return sooner.
    EXPECT_EQ(took >= 500ms, c.killed);
    EXPECT_LT(took, 5s);
    output.wait();  // nothing holds the output any more
    EXPECT_TRUE(task.waitUntilExit(5s));
    EXPECT_FALSE(task.groupAlive());
  }
  Task never;
  EXPECT_FALSE(never.groupAlive());
  never.endGroup(10ms);  // nothing to signal
}

TEST(Task, ChildGetsSigtermWhenItsParentIsKilled) {
  // The probe launches a child through a Task of its own; both write to this pipe, which ends
  // once the child has gone too.
  Task parent;
  Ending parentEnding;
  parent.setExecutable(TASK_PARENT_PROBE);
  parent.setArguments({"parent"});
  parent.setEnvironment({});
  parent.setTerminationHandler(parentEnding.handler());
  auto out = Pipe::make();
  parent.setStandardInput(NullDevice{});
  parent.setStandardOutput(out);
  Output output(out);
  ASSERT_EQ(parent.launch(), std::nullopt);
  const std::string running = output.waitFor("\n");
  ASSERT_TRUE(running.starts_with("running ")) << running;
  // "running " is 8 characters long, so the pid starts at index 8.
  const pid_t child = std::stoi(running.substr(8));

  ::kill(*parent.processIdentifier(), SIGKILL);
  // SIGKILL cannot be caught, so the parent has no chance to pass a signal on; the child's SIGTERM
  // has to come from somewhere other than the parent's own code.
  auto parentEnd = parentEnding.wait();
  ASSERT_TRUE(parentEnd);
  EXPECT_EQ(parentEnd->status, SIGKILL);
  const std::string seen = output.waitFor("terminated\n");
  EXPECT_EQ(seen, running + "terminated\n");
  if (seen.find("terminated") == std::string::npos) {
    ::kill(child, SIGKILL);  // not left running after a failure
  }
}

TEST(Task, ReleasingARunningTaskLeavesItsChildToBeReaped) {
  pid_t pid;
  {
    // The Task is destroyed at the end of this scope, while its shell is still in the 0.2 second
    // sleep.
    Task task;
    task.setExecutable("/bin/sh");
    task.setArguments({"-c", "sleep 0.2"});
    task.setEnvironment({});
    ASSERT_EQ(task.launch(), std::nullopt);
    pid = *task.processIdentifier();
  }
  const auto proc = "/proc/" + std::to_string(pid);
  // Polls for up to 200 times 10 ms, about two seconds, and stops as soon as the entry has gone.
  for (int i = 0; i < 200 && std::filesystem::exists(proc); ++i) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_FALSE(std::filesystem::exists(proc)) << "zombie left";
}

}  // namespace
}  // namespace quendrix::runtime
