/*
 * Runs a child process on three pipes and lets a test wait for its output or its end. Handlers for
 * the two output pipes and for termination write into one Shared object under its mutex and signal
 * its condition variable; nextLine(), waitForEnd() and waitForClose() sleep on that same variable.
 * The handlers hold Shared by shared pointer, so a late call still finds valid memory. The
 * constructor sets up streams and handlers before the launch, so that no early output or quick end
 * is missed.
 */
#include "tests/support/child_process.h"

#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <sstream>

namespace quendrix::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::optional<fs::path> findOnPath(const std::string& name, const std::string& path) {
  std::istringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    // Empty entries are skipped, not read as the current folder as a shell would: "/usr/bin::/bin"
    // tries two folders.
    if (folder.empty()) {
      continue;
    }
    const fs::path candidate = fs::path(folder) / name;
    // X_OK also succeeds on a folder that may be searched, hence the second test.
    if (::access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

// Whether the task still has this pipe as one of its streams.
bool holds(const runtime::StandardStream& stream, const std::shared_ptr<runtime::Pipe>& pipe) {
  const auto* held = std::get_if<std::shared_ptr<runtime::Pipe>>(&stream);
  return held != nullptr && *held == pipe;
}

}  // namespace

std::optional<fs::path> findProgram(const std::string& name,
                                    const runtime::Environment& environment) {
  const auto path = environment.find("PATH");
  // The fallback is for a missing PATH; one that is present but empty searches nothing.
  return findOnPath(name, path == environment.end() ? "/usr/bin:/bin" : path->second);
}

std::optional<fs::path> findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  return findOnPath(name, path ? path : "/usr/bin:/bin");
}

struct ChildProcess::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::string output;
  std::string errors;
  std::size_t lineStart = 0;  // where the line that nextLine() gives next begins
  bool outputClosed = false;
  bool errorsClosed = false;
  std::optional<runtime::Termination> termination;
};

namespace {

// The references must point into the object that `owner` holds, since the returned handler uses
// them for as long as it lives.
runtime::ReadEnd::Handler collect(const std::shared_ptr<void>& owner, std::string& text,
                                  bool& closed, std::mutex& mutex,
                                  std::condition_variable& changed) {
  // The reader thread keeps the shared state alive through `owner`.
  return [owner, &text, &closed, &mutex, &changed](std::span<const std::byte> chunk) {
    std::lock_guard lock(mutex);
    // An empty chunk marks the end of the stream, not a read without data.
    if (chunk.empty()) {
      closed = true;
    } else {
      text.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    }
    changed.notify_all();
  };
}

}  // namespace

ChildProcess::ChildProcess(const fs::path& program, const std::vector<std::string>& arguments,
                           const runtime::Environment& environment, ChildOptions options)
    : shared_(std::make_shared<Shared>()) {
  // "./tool" and "/bin/sh" have a parent path and are taken as they stand; a bare "sh" is looked
  // up on the child's PATH, not on this process's.
  const auto executable =
      program.has_parent_path() ? std::optional(program) : findProgram(program, environment);
  task_.setExecutable(executable.value_or(program));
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
  output_->readEnd().setReadabilityHandler(
      collect(shared_, shared_->output, shared_->outputClosed, shared_->mutex, shared_->changed));
  errors_->readEnd().setReadabilityHandler(
      collect(shared_, shared_->errors, shared_->errorsClosed, shared_->mutex, shared_->changed));
  // Runs after the pipes are set, so that it can replace them; the holds() checks below then see
  // which streams were taken over.
  if (options.prepare) {
    options.prepare(task_);
  }
  if (executable) {
    launchError_ = task_.launch();
  } else {
    launchError_ = program.string() + " is not on PATH";
  }
  // Without a child, or with a stream taken over, nothing else writes these pipes: closing
  // them here ends their readers.
  if (launchError_ || !holds(task_.standardOutput(), output_)) {
    output_->writeEnd().close();
  }
  if (launchError_ || !holds(task_.standardError(), errors_)) {
    errors_->writeEnd().close();
  }
  // Has to come before the close below, which would leave no way to write.
  if (!launchError_ && holds(task_.standardInput(), input_) && !options.input.empty()) {
    input_->writeEnd().write(options.input);
  }
  // Closing our end gives a child that reads to the end of its input its end of file.
  if (!options.keepInputOpen) {
    input_->writeEnd().close();
  }
}

ChildProcess::~ChildProcess() {
  // Input goes first, so a child that waits for the end of its input can begin to finish before
  // stop() signals it. The read handlers are cleared last, so they still collect what it writes
  // while ending.
  input_->writeEnd().close();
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

std::optional<std::string> ChildProcess::nextLine(std::chrono::milliseconds limit) {
  std::unique_lock lock(shared_->mutex);
  // Searches from lineStart, past the lines already given. Call it with the lock held, as the
  // wait's predicate does.
  const auto end = [&] { return shared_->output.find('\n', shared_->lineStart); };
  shared_->changed.wait_for(lock, limit,
                            [&] { return end() != std::string::npos || shared_->outputClosed; });
  // Searched again because the wait also ends on a close or on the limit. A last piece without a
  // line feed is not returned here, but stays in output().
  const std::size_t found = end();
  if (found == std::string::npos) {
    return std::nullopt;
  }
  std::string line = shared_->output.substr(shared_->lineStart, found - shared_->lineStart);
  // With "a\nbc\n", the first call finds 1, returns "a" and sets this to 2; the next finds 4,
  // returns "bc" and sets it to 5.
  shared_->lineStart = found + 1;
  return line;
}

bool ChildProcess::send(const std::string& line) {
  return input_->writeEnd().write(line + "\n");
}

std::optional<runtime::Termination> ChildProcess::waitForEnd(std::chrono::milliseconds limit) {
  // No termination will arrive without a child, so waiting would just use up the limit.
  if (launchError_) {
    return std::nullopt;
  }
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait_for(lock, limit, [&] { return shared_->termination.has_value(); });
  return shared_->termination;
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds limit) {
  const auto termination = waitForEnd(limit);
  if (!termination || termination->reason != runtime::TerminationReason::exit) {
    return std::nullopt;
  }
  return termination->status;
}

bool ChildProcess::waitForClose(std::chrono::milliseconds limit) {
  std::unique_lock lock(shared_->mutex);
  return shared_->changed.wait_for(lock, limit,
                                   [&] { return shared_->outputClosed && shared_->errorsClosed; });
}

void ChildProcess::signal(int number) {
  // Only while it has not been reaped, so that the number never reaches a reused pid.
  const auto id = task_.processIdentifier();
  if (id && task_.isRunning()) {
    ::kill(*id, number);
  }
}

void ChildProcess::stop(std::chrono::milliseconds grace) {
  if (launchError_ || !task_.isRunning()) {
    return;
  }
  signal(SIGTERM);
  // SIGTERM can be caught or ignored, SIGKILL cannot; the second wait gives the termination
  // handler time to report.
  if (!waitForEnd(grace)) {
    signal(SIGKILL);
    waitForEnd(10s);
  }
}

ToolRun runTool(const std::string& name, const std::vector<std::string>& arguments,
                const runtime::Environment& environment, const std::string& input,
                std::chrono::milliseconds limit) {
  ToolRun run;
  ChildProcess child(name, arguments, environment, {.input = input});
  if (child.launchError()) {
    run.errors = *child.launchError();
    return run;
  }
  const auto termination = child.waitForEnd(limit);
  // A helper it left behind may hold the streams open: its end is enough.
  child.waitForClose(termination ? 2s : 0s);
  run.output = child.output();
  run.errors = child.errors();
  // A status is kept for a real exit alone. After a timeout run.exitStatus stays empty, and the
  // destructor of `child` stops the program on return.
  if (termination && termination->reason == runtime::TerminationReason::exit) {
    run.exitStatus = termination->status;
  }
  return run;
}

}  // namespace quendrix::testing
