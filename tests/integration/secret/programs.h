#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/process.h"

namespace quendrix::testing {

// The test's own environment, with `changes` applied (an empty value removes the entry).
runtime::Environment environmentWith(const runtime::Environment& changes = {});

// The program of that name on PATH, or nothing.
std::optional<std::filesystem::path> findProgram(const std::string& name);

struct ProgramRun {
  std::optional<int> exitStatus;  // nothing when it could not start or ended by a signal
  std::string output;             // its standard output
};

// Runs a program from PATH to its end (at most 30 seconds), with `input` on its standard input.
ProgramRun runProgram(const std::string& name, const std::vector<std::string>& arguments,
                      const runtime::Environment& environment, const std::string& input = {});

// A program left running in the background, stopped (SIGTERM) and reaped when destroyed.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::string& name, const std::vector<std::string>& arguments,
                    const runtime::Environment& environment, const std::string& input = {});
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  bool running() const { return task_.isRunning(); }
  // Stops it and waits until it has been reaped.
  void stop();
  // Sends it a signal (SIGKILL, SIGSTOP, SIGCONT...).
  void signal(int number);

 private:
  runtime::Task task_;
  std::shared_ptr<struct BackgroundEnd> end_;
};

// The lines written into a pipe, collected by its reader thread for the test thread.
class LineReader {
 public:
  explicit LineReader(runtime::Pipe& pipe);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line, without its line feed; nothing at end of file or after `limit`.
  std::optional<std::string> nextLine(std::chrono::seconds limit = std::chrono::seconds(30));

 private:
  struct Lines;
  runtime::Pipe& pipe_;
  std::shared_ptr<Lines> lines_;
};

// A program that the test talks to line by line: lines to its standard input, lines back from
// its standard output. Stopped (SIGTERM) and reaped when destroyed.
class LineProgram {
 public:
  LineProgram(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
              const runtime::Environment& environment);
  ~LineProgram();
  LineProgram(const LineProgram&) = delete;
  LineProgram& operator=(const LineProgram&) = delete;

  bool started() const { return started_; }
  std::optional<std::string> nextLine(std::chrono::seconds limit = std::chrono::seconds(30)) {
    return reader_.nextLine(limit);
  }
  bool send(const std::string& line);
  // Its exit status once it has ended (within `limit`); nothing when it ended by a signal.
  std::optional<int> wait(std::chrono::seconds limit = std::chrono::seconds(30));

 private:
  runtime::Task task_;
  std::shared_ptr<runtime::Pipe> input_ = runtime::Pipe::make();
  std::shared_ptr<runtime::Pipe> output_ = runtime::Pipe::make();
  LineReader reader_{*output_};
  std::shared_ptr<struct BackgroundEnd> end_;
  bool started_ = false;
};

}  // namespace quendrix::testing
