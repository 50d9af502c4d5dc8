/*
 * Moves bytes through a pipe, with writes done on the caller's thread and reads on a thread that
 * hands chunks to a handler. That thread polls the pipe together with an eventfd, so removing the
 * handler can wake it while no data comes. The reader's state is shared between the read end and
 * the thread, and its running flag decides whether a new handler joins the present loop or needs a
 * new thread.
 */
#include "runtime/pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <mutex>
#include <thread>

namespace quendrix::runtime {

void ignoreBrokenPipeSignal() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

// Shared by the read end and its reader thread, so that either may go first.
struct ReadEnd::Reader {
  // Guards the handler, the thread and the running flag. The loop reads fd without it, which holds
  // because close() leaves fd alone while running is set.
  std::mutex mutex;
  int fd = -1;
  int wake = -1;  // eventfd that wakes a blocked reader to look at its handler again
  Handler handler;
  std::thread thread;
  bool running = false;  // a reader thread is looping; it alone decides to stop, under mutex

  ~Reader() {
    if (fd >= 0) {
      ::close(fd);
    }
    if (wake >= 0) {
      ::close(wake);
    }
  }

  void wakeUp() {
    uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake, &one, sizeof one);
  }

  // Copies the handler, or marks the reader stopped when there is none.
  Handler current() {
    std::lock_guard lock(mutex);
    if (!handler) {
      running = false;
    }
    return handler;
  }

  static void loop(const std::shared_ptr<Reader>& self) {
    std::array<std::byte, 64 * 1024> buffer;
    for (;;) {
      ssize_t count = 0;
      if (self->fd >= 0) {
        pollfd fds[2] = {{self->fd, POLLIN, 0}, {self->wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
          if (errno == EINTR) {
            continue;
          }
        } else if (fds[1].revents != 0) {
          // Reading resets the eventfd's counter; otherwise each later poll would return at once.
          uint64_t ignored;
          [[maybe_unused]] auto drained = ::read(self->wake, &ignored, sizeof ignored);
          if (!self->current()) {
            return;
          }
          // A handler is installed again by now: go on to read only if the pipe has something too,
          // since read could block.
          if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
          }
        }
        count = ::read(self->fd, buffer.data(), buffer.size());
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
          continue;
        }
      }
      // With fd at -1 count stays 0, and a read error left over from above is negative; both end
      // the loop like a real end of file.
      const bool endOfFile = count <= 0;
      Handler handler = self->current();
      if (!handler) {
        return;
      }
      // Called on a copy with the mutex free, so the handler may itself call
      // setReadabilityHandler.
      handler(std::span<const std::byte>(buffer.data(), endOfFile ? 0 : size_t(count)));
      if (endOfFile) {
        std::lock_guard lock(self->mutex);
        self->running = false;
        return;
      }
    }
  }
};

namespace {

void joinUnlessSelf(std::thread& thread) {
  if (!thread.joinable()) {
    return;
  }
  // The last owner may be a handler running on that very thread.
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();
  } else {
    thread.join();
  }
}

}  // namespace

ReadEnd::ReadEnd(int fd) : reader_(std::make_shared<Reader>()) {
  reader_->fd = fd;
  reader_->wake = ::eventfd(0, EFD_CLOEXEC);
}

// The thread is joined after the mutex is released, because the loop needs the mutex to see that
// its handler is gone. A handler in progress on the reader thread is waited for.
ReadEnd::~ReadEnd() {
  std::thread thread;
  {
    std::lock_guard lock(reader_->mutex);
    reader_->handler = nullptr;
    thread = std::move(reader_->thread);
  }
  reader_->wakeUp();
  joinUnlessSelf(thread);
}

void ReadEnd::setReadabilityHandler(Handler handler) {
  std::thread previous;
  {
    std::lock_guard lock(reader_->mutex);
    reader_->handler = std::move(handler);
    // A replacement needs no wake-up, as the loop copies the handler afresh for each chunk.
    if (reader_->running) {
      // The running reader looks at its handler again, and stops if it is gone.
      if (!reader_->handler) {
        reader_->wakeUp();
      }
      return;
    }
    if (!reader_->handler) {
      return;
    }
    // A thread left here has already cleared running and is on its way out, so joining it does not
    // wait for more data.
    previous = std::move(reader_->thread);
    reader_->running = true;
  }
  joinUnlessSelf(previous);
  std::thread thread([self = reader_] {
    ::pthread_setname_np(::pthread_self(), "quendrix-read");
    Reader::loop(self);
  });
  std::lock_guard lock(reader_->mutex);
  reader_->thread = std::move(thread);
}

int ReadEnd::fd() const {
  std::lock_guard lock(reader_->mutex);
  return reader_->fd;
}

void ReadEnd::close() {
  std::lock_guard lock(reader_->mutex);
  if (reader_->running) {
    return;  // a reader owns the descriptor until it stops
  }
  if (reader_->fd >= 0) {
    ::close(reader_->fd);
  }
  // Keeps the destructor from closing the number again after the process may have reused it.
  reader_->fd = -1;
}

struct WriteEnd::State {
  std::mutex mutex;
  int fd = -1;
};

WriteEnd::WriteEnd(int fd) : state_(std::make_unique<State>()) {
  state_->fd = fd;
}

WriteEnd::~WriteEnd() {
  close();
}

bool WriteEnd::write(std::span<const std::byte> bytes) {
  ignoreBrokenPipeSignal();
  // Held for the whole text, so writes from several threads do not mix, and close() waits for a
  // write in progress.
  std::lock_guard lock(state_->mutex);
  if (state_->fd < 0) {
    return false;
  }
  while (!bytes.empty()) {
    ssize_t count = ::write(state_->fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    // A write may take only part: if 10 of 25 bytes went, the next round offers the remaining 15.
    bytes = bytes.subspan(size_t(count));
  }
  return true;
}

bool WriteEnd::write(std::string_view text) {
  return write(std::as_bytes(std::span(text.data(), text.size())));
}

int WriteEnd::fd() const {
  std::lock_guard lock(state_->mutex);
  return state_->fd;
}

void WriteEnd::close() {
  std::lock_guard lock(state_->mutex);
  if (state_->fd >= 0) {
    ::close(state_->fd);
  }
  state_->fd = -1;
}

Pipe::Pipe() {
  ignoreBrokenPipeSignal();
  int fds[2] = {-1, -1};
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    fds[0] = fds[1] = -1;
  }
  // Both ends are made even after a failure, so readEnd() and writeEnd() have an object to return.
  read_ = std::make_unique<ReadEnd>(fds[0]);
  write_ = std::make_unique<WriteEnd>(fds[1]);
}

bool Pipe::valid() const {
  return read_->fd() >= 0 && write_->fd() >= 0;
}

}  // namespace quendrix::runtime
