/*
 * Starts child processes, gathers what they print, and reads /proc to learn about processes on the
 * machine. Callbacks for output, errors and termination fill one mutex-guarded state, and the
 * waiting methods sleep on its condition variable until their predicate holds or the limit passes.
 * Running a tool combines the two halves of that: look up the program, wait for its end, then for
 * its output. The /proc helpers keep nothing between calls, so each answer is a snapshot that may
 * be stale once returned.
 */
#include "tests/e2e/app/child_process.h"

#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

namespace quendrix::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Folders are tried in PATH order and the first match wins. Empty entries are skipped, so "/a::/b"
// looks in /a and then /b, never in the current folder.
std::optional<fs::path> findProgram(const std::string& name, const Environment& environment) {
  const auto path = environment.find("PATH");
  std::istringstream folders(path == environment.end() ? "/usr/bin:/bin" : path->second);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) {
      continue;
    }
    const fs::path candidate = fs::path(folder) / name;
    // Directories usually carry the execute bit too, so access() alone would accept a folder of
    // that name.
    if (::access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

// Every field below the mutex is read and written under it. The callbacks hold shared ownership,
// so the state outlives the ChildProcess if one of them is still running.
struct ChildProcess::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::string output;
  std::string errors;
  bool outputClosed = false;
  bool errorsClosed = false;
  std::optional<runtime::Termination> termination;
};

namespace {

runtime::ReadEnd::Handler collect(const std::shared_ptr<void>& owner, std::string& text,
                                  bool& closed, std::mutex& mutex,
                                  std::condition_variable& changed) {
  // The reader thread keeps the shared state alive through `owner`.
  return [owner, &text, &closed, &mutex, &changed](std::span<const std::byte> chunk) {
    std::lock_guard lock(mutex);
    // An empty chunk marks the end of the stream, which the waiting methods need to tell "no more"
    // from "nothing yet".
    if (chunk.empty()) {
      closed = true;
    } else {
      text.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    }
    changed.notify_all();
  };
}

}  // namespace

ChildProcess::ChildProcess(const fs::path& executable, const std::vector<std::string>& arguments,
                           const Environment& environment, const std::string& input)
    : shared_(std::make_shared<Shared>()) {
  task_.setExecutable(executable);
  task_.setArguments(arguments);
  task_.setEnvironment(environment);
  task_.setStandardInput(input_);
  task_.setStandardOutput(output_);
  task_.setStandardError(errors_);
  auto shared = shared_;
  task_.setTerminationHandler([shared](runtime::Termination termination) {
    std::lock_guard lock(shared->mutex);
    shared->termination = termination;
    shared->changed.notify_all();
  });
  // Both readers and the termination handler are in place before the launch, so even a child that
  // ends at once is recorded.
  output_->readEnd().setReadabilityHandler(
      collect(shared_, shared_->output, shared_->outputClosed, shared_->mutex, shared_->changed));
  errors_->readEnd().setReadabilityHandler(
      collect(shared_, shared_->errors, shared_->errorsClosed, shared_->mutex, shared_->changed));
  launchError_ = task_.launch();
  if (!input.empty()) {
    input_->writeEnd().write(input);
  }
  // Closed even when there was no input, so a child that reads standard input sees its end instead
  // of waiting.
  input_->writeEnd().close();
}

ChildProcess::~ChildProcess() {
  stop();
  output_->readEnd().setReadabilityHandler({});
  errors_->readEnd().setReadabilityHandler({});
}

std::string ChildProcess::output() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->output;
}

std::string ChildProcess::errors() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->errors;
}

std::optional<runtime::Termination> ChildProcess::waitForEnd(std::chrono::milliseconds limit) {
  // Without a launch no termination will arrive, so waiting would only use up the limit.
  if (launchError_) {
    return std::nullopt;
  }
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait_for(lock, limit, [&] { return shared_->termination.has_value(); });
  return shared_->termination;
}

std::string ChildProcess::waitForOutput(std::chrono::milliseconds limit) {
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait_for(lock, limit, [&] { return shared_->outputClosed; });
  return shared_->output;
}

std::optional<std::string> ChildProcess::waitForFirstLine(std::chrono::milliseconds limit) {
  std::unique_lock lock(shared_->mutex);
  // The closed stream also ends the wait, since no newline can follow. Output "ready\nmore" gives
  // "ready"; "ready" without a newline gives nothing.
  shared_->changed.wait_for(lock, limit, [&] {
    return shared_->output.find('\n') != std::string::npos || shared_->outputClosed;
  });
  const auto end = shared_->output.find('\n');
  if (end == std::string::npos) {
    return std::nullopt;
  }
  return shared_->output.substr(0, end);
}

void ChildProcess::signal(int number) {
  // Only while it has not been reaped, so that the number never reaches a reused pid.
  const auto id = task_.processIdentifier();
  if (id && task_.isRunning()) {
    ::kill(*id, number);
  }
}

void ChildProcess::stop(std::chrono::milliseconds grace) {
  // Makes a repeated call harmless, as when the destructor follows an explicit stop.
  if (launchError_ || !task_.isRunning()) {
    return;
  }
  signal(SIGTERM);
  if (!waitForEnd(grace)) {
    signal(SIGKILL);
    waitForEnd(10s);
  }
}

ToolRun runTool(const std::string& name, const std::vector<std::string>& arguments,
                const Environment& environment, std::chrono::milliseconds limit) {
  ToolRun run;
  const auto program = findProgram(name, environment);
  if (!program) {
    run.errors = name + " is not on PATH";
    return run;
  }
  ChildProcess child(*program, arguments, environment);
  const auto termination = child.waitForEnd(limit);
  // A helper it left behind may hold the output open: its end is enough.
  run.output = child.waitForOutput(termination ? 2s : 0s);
  run.errors = child.errors();
  // A termination by signal leaves exitStatus empty, so its number cannot be mistaken for an exit
  // code.
  if (termination && termination->reason == runtime::TerminationReason::exit) {
    run.exitStatus = termination->status;
  }
  return run;
}

namespace {

struct ProcessStatus {
  char state = '?';
  pid_t parent = 0;
};

std::optional<ProcessStatus> statusOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  // A process that ends while it is read fails the read; the stream reports that as a state,
  // where a stream iterator would throw.
  std::ostringstream buffer;
  buffer << stat.rdbuf();
  const std::string text = buffer.str();
  // The command name sits in parentheses and may itself hold spaces and parentheses.
  const auto close = text.rfind(')');
  // A process that does not exist leaves the text empty and ends here.
  if (close == std::string::npos) {
    return std::nullopt;
  }
  // For "42 (a) b) S 7" the last parenthesis leaves " S 7": state S, parent 7.
  std::istringstream rest(text.substr(close + 1));
  ProcessStatus status;
  if (!(rest >> status.state >> status.parent)) {
    return std::nullopt;
  }
  return status;
}

}  // namespace

std::optional<pid_t> parentOf(pid_t pid) {
  const auto status = statusOf(pid);
  return status ? std::optional<pid_t>(status->parent) : std::nullopt;
}

std::vector<pid_t> childrenOf(pid_t parent) {
  std::vector<pid_t> children;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    const pid_t pid = std::stoi(name);
    // A process that vanished since the listing yields an empty optional, which equals no pid.
    if (parentOf(pid) == parent) {
      children.push_back(pid);
    }
  }
  return children;
}

std::vector<pid_t> processTree(pid_t root) {
  std::vector<pid_t> tree{root};
  // Breadth first over a vector that grows meanwhile; an index survives the reallocation that
  // would invalidate iterators.
  for (std::size_t index = 0; index < tree.size(); ++index) {
    for (const pid_t child : childrenOf(tree[index])) {
      tree.push_back(child);
    }
  }
  return tree;
}

std::vector<std::string> commandLine(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::vector<std::string> arguments;
  // Entries end in NUL, so empty arguments are kept and the final NUL adds none.
  for (std::string argument; std::getline(in, argument, '\0');) {
    arguments.push_back(argument);
  }
  return arguments;
}

std::string commandName(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

bool processGone(pid_t pid) {
  const auto status = statusOf(pid);
  return !status || status->state == 'Z';
}

// Two processes share their mounts when these strings are equal, but two unreadable links also
// compare equal as empty optionals.
std::optional<std::string> mountNamespace(pid_t pid) {
  std::error_code error;
  const fs::path target = fs::read_symlink("/proc/" + std::to_string(pid) + "/ns/mnt", error);
  if (error) {
    return std::nullopt;
  }
  return target.string();
}

}  // namespace quendrix::e2e
