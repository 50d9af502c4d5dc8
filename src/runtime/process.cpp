#include "runtime/process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace quendrix::runtime {

struct Task::State {
  std::mutex mutex;
  pid_t pid = -1;
  bool launched = false;
  bool ended = false;  // reaped; the pid may belong to another process from now on
  TerminationHandler handler;
};

namespace {

// A descriptor for one standard stream of the child, or -1 to inherit the shell's.
struct ChildStream {
  int fd = -1;
  int nullDevice = -1;  // opened here and closed after the launch
};

std::string describeLaunchError(const std::filesystem::path& path, int error) {
  return "The file \u201c" + path.string() +
         "\u201d can\u2019t be started: " + std::strerror(error) + ".";
}

// Reports a problem with one stream the way a failed launch is reported.
std::optional<std::string> openStream(const StandardStream& stream, bool childReads,
                                      ChildStream& out) {
  if (std::holds_alternative<NullDevice>(stream)) {
    out.nullDevice = ::open("/dev/null", (childReads ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
    if (out.nullDevice < 0)
      return std::string("The null device can\u2019t be opened.");
    out.fd = out.nullDevice;
  } else if (auto* pipe = std::get_if<std::shared_ptr<Pipe>>(&stream)) {
    if (!*pipe || !(*pipe)->valid())
      return std::string("A pipe for the process is missing.");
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
  if (!waiter_.joinable())
    return;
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
    if (state_->launched)
      return std::string("The process was launched already.");
  }
  if (executable_.empty())
    return std::string("No file to start was given.");

  ChildStream streams[3];
  const StandardStream* described[3] = {&input_, &output_, &error_};
  auto closeNullDevices = [&] {
    for (auto& stream : streams) {
      if (stream.nullDevice >= 0)
        ::close(stream.nullDevice);
    }
  };
  for (int i = 0; i < 3; ++i) {
    if (auto problem = openStream(*described[i], i == 0, streams[i])) {
      closeNullDevices();
      return problem;
    }
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int i = 0; i < 3; ++i) {
    if (streams[i].fd >= 0)
      posix_spawn_file_actions_adddup2(&actions, streams[i].fd, i);
  }
  // Descriptors that other libraries opened without close-on-exec stay out of the child too.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  // Every bit, not sigfillset: that leaves out the C library's internal signals, which the
  // spawn would otherwise hand to the child as ignored.
  sigset_t all;
  std::memset(&all, 0xff, sizeof all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argumentTexts;
  argumentTexts.reserve(arguments_.size() + 1);
  argumentTexts.push_back(executable_.string());
  argumentTexts.insert(argumentTexts.end(), arguments_.begin(), arguments_.end());
  std::vector<char*> argv;
  for (auto& text : argumentTexts)
    argv.push_back(text.data());
  argv.push_back(nullptr);

  std::vector<std::string> environmentTexts;
  if (environment_) {
    for (const auto& [name, value] : *environment_)
      environmentTexts.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  for (auto& text : environmentTexts)
    envp.push_back(text.data());
  envp.push_back(nullptr);
  // Without an environment of its own the child inherits the shell's, as a plain spawn does.
  char** childEnvironment = environment_ ? envp.data() : ::environ;

  pid_t pid = -1;
  const std::string path = executable_.string();
  int error =
      ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), childEnvironment);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  closeNullDevices();
  if (error != 0)
    return describeLaunchError(executable_, error);

  closeChildEnd(input_, true);
  closeChildEnd(output_, false);
  closeChildEnd(error_, false);
  {
    std::lock_guard lock(state_->mutex);
    state_->pid = pid;
    state_->launched = true;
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
    Termination termination{TerminationReason::exit, 0};
    if (WIFSIGNALED(status)) {
      termination = {TerminationReason::uncaughtSignal, WTERMSIG(status)};
    } else if (WIFEXITED(status)) {
      termination = {TerminationReason::exit, WEXITSTATUS(status)};
    }
    if (handler)
      handler(termination);
  });
  return std::nullopt;
}

bool Task::isRunning() const {
  std::lock_guard lock(state_->mutex);
  return state_->launched && !state_->ended;
}

void Task::terminate() {
  std::lock_guard lock(state_->mutex);
  if (state_->launched && !state_->ended)
    ::kill(state_->pid, SIGTERM);
}

std::optional<pid_t> Task::processIdentifier() const {
  std::lock_guard lock(state_->mutex);
  if (!state_->launched)
    return std::nullopt;
  return state_->pid;
}

}  // namespace quendrix::runtime
