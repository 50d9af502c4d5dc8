/*
 * Starts child programs for the tests: run to the end with their output collected, left in the
 * background, or spoken to line by line. Callbacks from the process and pipe code hand results to
 * the test thread through small shared states, each a mutex, a condition variable and the data
 * they guard. The callbacks hold these states by shared_ptr, so one that arrives after a wait has
 * timed out still finds valid memory.
 */
#include "tests/integration/secret/programs.h"
#include "tests/support/current_environment.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace quendrix::testing {

using namespace std::chrono_literals;

// Set once by the termination handler, awaited by the test thread.
struct BackgroundEnd {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<runtime::Termination> termination;

  void set(runtime::Termination value) {
    std::lock_guard lock(mutex);
    termination = value;
    changed.notify_all();
  }
  // An end recorded before the call returns at once, and later calls return it again; after
  // `limit` the result is empty.
  std::optional<runtime::Termination> wait(std::chrono::seconds limit) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, limit, [&] { return termination.has_value(); });
    return termination;
  }
};

namespace {

// Everything written on one pipe up to end of file.
struct Collected {
  std::mutex mutex;
  std::condition_variable changed;
  std::string text;
  bool ended = false;
};

void startWith(runtime::Task& task, const std::string& name,
               const std::vector<std::string>& arguments, const runtime::Environment& environment,
               const std::string& input, const std::shared_ptr<BackgroundEnd>& end) {
  // The lookup uses the test's own PATH, not the one in `environment`; a name it does not find is
  // passed on as given.
  task.setExecutable(findProgram(name).value_or(name));
  task.setArguments(arguments);
  task.setEnvironment(environment);
  auto stdinPipe = runtime::Pipe::make();
  task.setStandardInput(stdinPipe);
  task.setTerminationHandler([end](runtime::Termination termination) { end->set(termination); });
  if (task.launch())
    return;
  if (!input.empty())
    stdinPipe->writeEnd().write(input);
  // Closing gives the program end of file; one that reads its input to the end, such as `cat`,
  // would otherwise keep waiting.
  stdinPipe->writeEnd().close();
}

}  // namespace

runtime::Environment environmentWith(const runtime::Environment& changes) {
  runtime::Environment environment = currentEnvironment();
  for (const auto& [key, value] : changes) {
    // {"DISPLAY", ""} drops DISPLAY, so a variable cannot be set to an empty string this way.
    if (value.empty()) {
      environment.erase(key);
    } else {
      environment[key] = value;
    }
  }
  return environment;
}

std::optional<std::filesystem::path> findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/bin:/bin";
  // With "/usr/bin:/bin", the colon at 8 gives "/usr/bin" first, then 9 characters go and "/bin"
  // is the last entry. A PATH that is set but empty finds nothing.
  while (!rest.empty()) {
    const auto end = rest.find(':');
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, end)) / name;
    if (::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (end == std::string_view::npos)
      break;
    rest.remove_prefix(end + 1);
  }
  return std::nullopt;
}

ProgramRun runProgram(const std::string& name, const std::vector<std::string>& arguments,
                      const runtime::Environment& environment, const std::string& input) {
  runtime::Task task;
  auto end = std::make_shared<BackgroundEnd>();
  auto output = runtime::Pipe::make();
  auto collected = std::make_shared<Collected>();
  output->readEnd().setReadabilityHandler([collected](std::span<const std::byte> chunk) {
    std::lock_guard lock(collected->mutex);
    if (chunk.empty()) {
      collected->ended = true;
      collected->changed.notify_all();
    } else {
      collected->text.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    }
  });
  task.setStandardOutput(output);
  task.setStandardError(runtime::NullDevice{});
  startWith(task, name, arguments, environment, input, end);
  ProgramRun run;
  const auto termination = end->wait(30s);
  {
    std::unique_lock lock(collected->mutex);
    // The exit can be reported before the last output has been read, so this waits for end of file
    // too. The limit is for a pipe that a surviving child of the program keeps open.
    collected->changed.wait_for(lock, 5s, [&] { return collected->ended; });
    run.output = collected->text;
  }
  // A program that hangs leaves exitStatus empty, after waits of up to 30, 5 and 5 seconds.
  if (!termination) {
    task.terminate();
    end->wait(5s);
  } else if (termination->reason == runtime::TerminationReason::exit) {
    run.exitStatus = termination->status;
  }
  output->readEnd().setReadabilityHandler({});
  return run;
}

BackgroundProgram::BackgroundProgram(const std::string& name,
                                     const std::vector<std::string>& arguments,
                                     const runtime::Environment& environment,
                                     const std::string& input)
    : end_(std::make_shared<BackgroundEnd>()) {
  task_.setStandardOutput(runtime::NullDevice{});
  task_.setStandardError(runtime::NullDevice{});
  startWith(task_, name, arguments, environment, input, end_);
}

BackgroundProgram::~BackgroundProgram() {
  stop();
}

void BackgroundProgram::stop() {
  task_.terminate();
  // A stopped program only ends once it runs again.
  signal(SIGCONT);
  // Without a process no end would be recorded, and the waits below would run for their full 13
  // seconds.
  if (!task_.processIdentifier())
    return;
  if (!end_->wait(3s)) {
    signal(SIGKILL);
    end_->wait(10s);
  }
}

void BackgroundProgram::signal(int number) {
  // Once a process has been reaped its number can be given to another one, so only a running task
  // is signalled.
  if (const auto pid = task_.processIdentifier(); pid && task_.isRunning())
    ::kill(*pid, number);
}

struct LineReader::Lines {
  std::mutex mutex;
  std::condition_variable changed;
  std::string partial;
  std::deque<std::string> complete;
  bool ended = false;
};

LineReader::LineReader(runtime::Pipe& pipe) : pipe_(pipe), lines_(std::make_shared<Lines>()) {
  pipe_.readEnd().setReadabilityHandler([lines = lines_](std::span<const std::byte> chunk) {
    std::lock_guard lock(lines->mutex);
    if (chunk.empty()) {
      lines->ended = true;
    } else {
      lines->partial.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
      // One chunk may hold several lines or part of one: "ab\ncd" then "e\n" gives "ab" and "cde".
      // Text after the last line feed stays in `partial` and is not handed out.
      for (auto end = lines->partial.find('\n'); end != std::string::npos;
           end = lines->partial.find('\n')) {
        lines->complete.push_back(lines->partial.substr(0, end));
        lines->partial.erase(0, end + 1);
      }
    }
    lines->changed.notify_all();
  });
}

LineReader::~LineReader() {
  pipe_.readEnd().setReadabilityHandler({});
}

std::optional<std::string> LineReader::nextLine(std::chrono::seconds limit) {
  std::unique_lock lock(lines_->mutex);
  // Lines queued before end of file are still returned first; after that, end of file and a
  // timeout look the same to the caller.
  lines_->changed.wait_for(lock, limit, [&] { return !lines_->complete.empty() || lines_->ended; });
  if (lines_->complete.empty())
    return std::nullopt;
  std::string line = std::move(lines_->complete.front());
  lines_->complete.pop_front();
  return line;
}

LineProgram::LineProgram(const std::filesystem::path& executable,
                         const std::vector<std::string>& arguments,
                         const runtime::Environment& environment)
    : end_(std::make_shared<BackgroundEnd>()) {
  task_.setExecutable(executable);
  task_.setArguments(arguments);
  task_.setEnvironment(environment);
  task_.setStandardInput(input_);
  task_.setStandardOutput(output_);
  task_.setTerminationHandler(
      [end = end_](runtime::Termination termination) { end->set(termination); });
  // launch() gives a true value on failure, hence the negation.
  started_ = !task_.launch();
}

LineProgram::~LineProgram() {
  // End of file comes first, then the termination request; the wait is skipped for a program that
  // never started, as its end would not come.
  input_->writeEnd().close();
  task_.terminate();
  if (started_)
    end_->wait(std::chrono::seconds(10));
}

bool LineProgram::send(const std::string& line) {
  return input_->writeEnd().write(line + "\n");
}

// Leaves the program's input open, so one that reads until end of file does not end through this
// call. A timeout also gives nothing.
std::optional<int> LineProgram::wait(std::chrono::seconds limit) {
  const auto termination = end_->wait(limit);
  if (!termination || termination->reason != runtime::TerminationReason::exit)
    return std::nullopt;
  return termination->status;
}

}  // namespace quendrix::testing
