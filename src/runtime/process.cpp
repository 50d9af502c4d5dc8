#include "runtime/process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "runtime/descriptor.h"
#include "runtime/process_table.h"

namespace quendrix::runtime {

struct Task::State {
  std::mutex mutex;
  std::condition_variable endedChanged;
  pid_t pid = -1;
  bool launched = false;
  bool ended = false;  // reaped; the pid may belong to another process from now on
  bool ownGroup = false;
  TerminationHandler handler;
};

namespace {

// A descriptor for one standard stream of the child, or -1 to inherit the shell's.
struct ChildStream {
  int fd = -1;
  Descriptor nullDevice;  // opened here and closed after the launch
};

// What the child needs between fork and exec, all made before the fork.
struct ChildStart {
  const char* path = nullptr;
  char* const* argv = nullptr;
  char* const* envp = nullptr;
  const char* workingDirectory = nullptr;  // null: the shell's
  int streams[3] = {-1, -1, -1};
  int errorPipe = -1;  // write end, close-on-exec
  pid_t parent = -1;
  bool ownGroup = false;
};

// Zero bits, larger than any architecture's layout of the kernel's signal action and signal set:
// as an action it is SIG_DFL with no flags and an empty mask, as a set it is empty. The raw
// calls take it where the C library's would refuse its own internal signals.
constexpr unsigned char allClear[64] = {};
constexpr unsigned long kernelSignalSetSize = (_NSIG - 1) / 8;

[[noreturn]] void failChild(int errorPipe) {
  const int error = errno;
  [[maybe_unused]] auto written = ::write(errorPipe, &error, sizeof error);
  ::_exit(127);
}

// Runs in the child after fork, with every signal blocked: async-signal-safe calls only.
[[noreturn]] void startChild(const ChildStart& start) {
  // SIGTERM when the launching thread ends; a parent that ended before this line is caught by
  // the check after it.
  if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) {
    failChild(start.errorPipe);
  }
  if (::getppid() != start.parent) {
    ::_exit(127);
  }
  if (start.ownGroup && ::setpgid(0, 0) != 0) {
    failChild(start.errorPipe);
  }
  if (start.workingDirectory != nullptr && ::chdir(start.workingDirectory) != 0) {
    failChild(start.errorPipe);
  }
  for (int fd = 0; fd < 3; ++fd) {
    const int source = start.streams[fd];
    if (source < 0) {
      continue;
    }
    // dup2 onto itself leaves close-on-exec set, so a descriptor already in place clears it.
    const bool placed = source == fd ? ::fcntl(fd, F_SETFD, 0) == 0 : ::dup2(source, fd) == fd;
    if (!placed) {
      failChild(start.errorPipe);
    }
  }
  // Descriptors that other libraries opened without close-on-exec stay out of the child too;
  // marking rather than closing keeps the error pipe open until exec.
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    failChild(start.errorPipe);
  }
  for (int signal = 1; signal < _NSIG; ++signal) {
    if (signal != SIGKILL && signal != SIGSTOP) {
      ::syscall(SYS_rt_sigaction, signal, allClear, nullptr, kernelSignalSetSize);
    }
  }
  ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, allClear, nullptr, kernelSignalSetSize);
  ::execve(start.path, start.argv, start.envp);
  failChild(start.errorPipe);
}

std::string describeLaunchError(const std::filesystem::path& path, int error) {
  return "The file \u201c" + path.string() +
         "\u201d can\u2019t be started: " + std::strerror(error) + ".";
}

// Reports a problem with one stream the way a failed launch is reported.
std::optional<std::string> openStream(const StandardStream& stream, bool childReads,
                                      ChildStream& out) {
  if (std::holds_alternative<NullDevice>(stream)) {
    out.nullDevice.reset(::open("/dev/null", (childReads ? O_RDONLY : O_WRONLY) | O_CLOEXEC));
    if (out.nullDevice.get() < 0) {
      return std::string("The null device can\u2019t be opened.");
    }
    out.fd = out.nullDevice.get();
  } else if (auto* pipe = std::get_if<std::shared_ptr<Pipe>>(&stream)) {
    if (!*pipe || !(*pipe)->valid()) {
      return std::string("A pipe for the process is missing.");
    }
    out.fd = childReads ? (*pipe)->readEnd().fd() : (*pipe)->writeEnd().fd();
  }
  return std::nullopt;
}

// The child's ends of its pipes belong to the child once it runs: close them here, so that the
// shell sees end of file when the child ends.
void closeChildEnd(const StandardStream& stream, bool childReads) {
  if (auto* pipe = std::get_if<std::shared_ptr<Pipe>>(&stream)) {
    if (childReads) {
      (*pipe)->readEnd().close();
    } else {
      (*pipe)->writeEnd().close();
    }
  }
}

}  // namespace

Task::Task() : state_(std::make_shared<State>()) {}

Task::~Task() {
  if (!waiter_.joinable()) {
    return;
  }
  // A child that still runs keeps its waiter, which reaps it whenever it ends.
  bool ended;
  {
    std::lock_guard lock(state_->mutex);
    ended = state_->ended;
  }
  if (ended && waiter_.get_id() != std::this_thread::get_id()) {
    waiter_.join();
  } else {
    waiter_.detach();
  }
}

void Task::setTerminationHandler(TerminationHandler handler) {
  std::lock_guard lock(state_->mutex);
  state_->handler = std::move(handler);
}

std::optional<std::string> Task::launch() {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->launched) {
      return std::string("The process was launched already.");
    }
  }
  if (executable_.empty()) {
    return std::string("No file to start was given.");
  }

  // Everything the child needs is made here, before the fork: after it the child may only make
  // async-signal-safe calls, and allocates nothing.
  ChildStream streams[3];
  const StandardStream* described[3] = {&input_, &output_, &error_};
  for (int i = 0; i < 3; ++i) {
    if (auto problem = openStream(*described[i], i == 0, streams[i])) {
      return problem;
    }
  }

  std::vector<std::string> argumentTexts;
  argumentTexts.reserve(arguments_.size() + 1);
  argumentTexts.push_back(executable_.string());
  argumentTexts.insert(argumentTexts.end(), arguments_.begin(), arguments_.end());
  std::vector<char*> argv;
  for (auto& text : argumentTexts) {
    argv.push_back(text.data());
  }
  argv.push_back(nullptr);

  std::vector<std::string> environmentTexts;
  if (environment_) {
    for (const auto& [name, value] : *environment_) {
      environmentTexts.push_back(name + "=" + value);
    }
  }
  std::vector<char*> envp;
  for (auto& text : environmentTexts) {
    envp.push_back(text.data());
  }
  envp.push_back(nullptr);

  const std::string path = executable_.string();
  const std::string folder = workingDirectory_ ? workingDirectory_->string() : std::string();
  ChildStart start;
  start.path = path.c_str();
  start.workingDirectory = workingDirectory_ ? folder.c_str() : nullptr;
  start.argv = argv.data();
  // Without an environment of its own the child inherits the shell's.
  start.envp = environment_ ? envp.data() : ::environ;
  for (int i = 0; i < 3; ++i) {
    start.streams[i] = streams[i].fd;
  }
  start.parent = ::getpid();
  start.ownGroup = ownGroup_;

  int errorPipe[2];
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
    return describeLaunchError(executable_, errno);
  }
  Descriptor errorRead(errorPipe[0]);
  Descriptor errorWrite(errorPipe[1]);
  start.errorPipe = errorWrite.get();

  // No handler of the shell may run in the child before its dispositions are reset.
  sigset_t all;
  std::memset(&all, 0xff, sizeof all);
  sigset_t previous;
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t pid = ::fork();
  if (pid == 0) {
    startChild(start);
  }
  const int forkError = errno;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (pid < 0) {
    return describeLaunchError(executable_, forkError);
  }
  // Here as well, so that the group exists before anything is sent to it; after exec this
  // fails harmlessly, the child having done it itself.
  if (ownGroup_) {
    ::setpgid(pid, pid);
  }

  // The write end closes in the child when exec succeeds; before that it carries exec's errno.
  errorWrite.reset();
  int childError = 0;
  ssize_t count;
  while ((count = ::read(errorRead.get(), &childError, sizeof childError)) < 0 && errno == EINTR) {
  }
  if (count > 0) {
    // The child never ran the program: reap it here, and no termination is reported.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return describeLaunchError(executable_, childError);
  }

  closeChildEnd(input_, true);
  closeChildEnd(output_, false);
  closeChildEnd(error_, false);
  {
    std::lock_guard lock(state_->mutex);
    state_->pid = pid;
    state_->launched = true;
    state_->ownGroup = ownGroup_;
  }
  waiter_ = std::thread([state = state_, pid] {
    ::pthread_setname_np(::pthread_self(), "quendrix-wait");
    // Wait without reaping first, so that terminate() never signals a recycled pid.
    siginfo_t info{};
    while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    int status = 0;
    TerminationHandler handler;
    {
      std::lock_guard lock(state->mutex);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      state->ended = true;
      handler = std::move(state->handler);
    }
    state->endedChanged.notify_all();
    Termination termination{TerminationReason::exit, 0};
    if (WIFSIGNALED(status)) {
      termination = {TerminationReason::uncaughtSignal, WTERMSIG(status)};
    } else if (WIFEXITED(status)) {
      termination = {TerminationReason::exit, WEXITSTATUS(status)};
    }
    if (handler) {
      handler(termination);
    }
  });
  return std::nullopt;
}

bool Task::isRunning() const {
  std::lock_guard lock(state_->mutex);
  return state_->launched && !state_->ended;
}

bool Task::waitUntilExit(std::chrono::milliseconds limit) const {
  std::unique_lock lock(state_->mutex);
  return state_->endedChanged.wait_for(lock, limit,
                                       [this] { return !state_->launched || state_->ended; });
}

void Task::terminate() {
  std::lock_guard lock(state_->mutex);
  if (state_->launched && !state_->ended) {
    ::kill(state_->pid, SIGTERM);
  }
}

namespace {

constexpr auto groupPoll = std::chrono::milliseconds(20);

// The group's number stays taken while any of its processes is there, so it is signalled
// only while one is: a group found empty is never signalled again.
bool signalGroup(pid_t group, int signal) {
  return ::kill(-group, signal) == 0 || errno == EPERM;
}

// Whether a process of the group runs, not counting ended ones that nobody has reaped yet (an
// orphan waits for whoever adopts it, which may be slow to reap).
bool groupRuns(pid_t group) {
  if (!signalGroup(group, 0)) {
    return false;
  }
  for (const ProcessStatus& process : processTable()) {
    if (process.group == group && !process.ended()) {
      return true;
    }
  }
  return false;
}

}  // namespace

void Task::terminateGroup() {
  std::lock_guard lock(state_->mutex);
  if (!state_->launched) {
    return;
  }
  if (state_->ownGroup) {
    signalGroup(state_->pid, SIGTERM);
  } else if (!state_->ended) {
    ::kill(state_->pid, SIGTERM);
  }
}

bool Task::groupAlive() const {
  pid_t group = -1;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->launched) {
      return false;
    }
    if (!state_->ownGroup) {
      return !state_->ended;
    }
    group = state_->pid;
  }
  return groupRuns(group);
}

void Task::endGroup(std::chrono::milliseconds grace) {
  terminateGroup();
  finishGroup(grace);
}

void Task::finishGroup(std::chrono::milliseconds grace) {
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (groupAlive()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      std::lock_guard lock(state_->mutex);
      if (state_->ownGroup) {
        signalGroup(state_->pid, SIGKILL);
      } else if (!state_->ended) {
        ::kill(state_->pid, SIGKILL);
      }
      return;
    }
    std::this_thread::sleep_for(groupPoll);
  }
}

std::optional<pid_t> Task::processIdentifier() const {
  std::lock_guard lock(state_->mutex);
  if (!state_->launched) {
    return std::nullopt;
  }
  return state_->pid;
}

}  // namespace quendrix::runtime
