/*
 * Turns the chunks a pipe delivers into whole lines that a test thread can wait for. The handler
 * set in the constructor fills a shared state under its mutex, and nextLine takes lines from it in
 * order.
 */
#include "tests/support/line_reader.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <span>

namespace quendrix::testing {

struct LineReader::Lines {
  std::mutex mutex;
  std::condition_variable changed;
  std::string partial;
  std::deque<std::string> complete;
  bool ended = false;
};

LineReader::LineReader(runtime::Pipe& pipe) : pipe_(pipe), lines_(std::make_shared<Lines>()) {
  // The handler holds its own reference to the state, not to the reader.
  pipe_.readEnd().setReadabilityHandler([lines = lines_](std::span<const std::byte> chunk) {
    std::lock_guard lock(lines->mutex);
    if (chunk.empty()) {
      lines->ended = true;
    } else {
      lines->partial.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
      // A chunk may end several lines or none: "a\nb" completes "a" and leaves "b" for the next
      // chunk.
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
  lines_->changed.wait_for(lock, limit, [&] { return !lines_->complete.empty() || lines_->ended; });
  // Lines already complete still come out after the end of file; an unfinished one does not.
  if (lines_->complete.empty()) {
    return std::nullopt;
  }
  std::string line = std::move(lines_->complete.front());
  lines_->complete.pop_front();
  return line;
}

}  // namespace quendrix::testing
