#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "runtime/pipe.h"

namespace quendrix::testing {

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

}  // namespace quendrix::testing
