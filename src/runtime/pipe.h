#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

namespace quendrix::runtime {

// Makes writes to a closed pipe fail with EPIPE instead of ending the process. Idempotent.
void ignoreBrokenPipeSignal();

// The reading end of a pipe. A handler, once installed, runs on a reader thread of its own for
// each chunk as read() returns it, one call at a time, and once more with an empty chunk at end
// of file. Installing an empty handler stops the calls; a handler may remove itself.
class ReadEnd {
 public:
  using Handler = std::function<void(std::span<const std::byte> chunk)>;

  explicit ReadEnd(int fd);
  ~ReadEnd();
  ReadEnd(const ReadEnd&) = delete;
  ReadEnd& operator=(const ReadEnd&) = delete;

  void setReadabilityHandler(Handler handler);
  int fd() const;
  // Closes the descriptor in this process (used once a child owns its copy).
  void close();

 private:
  struct Reader;
  std::shared_ptr<Reader> reader_;
};

// The writing end of a pipe. write() writes every byte or reports failure; a closed peer is a
// failure (EPIPE), never a signal that ends the process.
class WriteEnd {
 public:
  explicit WriteEnd(int fd);
  ~WriteEnd();
  WriteEnd(const WriteEnd&) = delete;
  WriteEnd& operator=(const WriteEnd&) = delete;

  bool write(std::span<const std::byte> bytes);
  bool write(std::string_view text);
  int fd() const;
  void close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A pipe whose two descriptors are close-on-exec. A pipe that could not be made has ends whose
// descriptors are -1: reads see end of file at once and writes fail.
class Pipe {
 public:
  Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  static std::shared_ptr<Pipe> make() { return std::make_shared<Pipe>(); }

  bool valid() const;
  ReadEnd& readEnd() { return *read_; }
  WriteEnd& writeEnd() { return *write_; }

 private:
  std::unique_ptr<ReadEnd> read_;
  std::unique_ptr<WriteEnd> write_;
};

}  // namespace quendrix::runtime
