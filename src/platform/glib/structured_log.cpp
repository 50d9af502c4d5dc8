#include "platform/glib/structured_log.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "text/utf8.h"

namespace quendrix::platform::glib {

namespace {

constexpr const char* journalSocket = "/run/systemd/journal/socket";

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

const char* sourceName(LogSink::Source source) {
  return source == LogSink::Source::engine ? "engine" : "shell";
}

// Standard error, written without ever waiting. Its open file description is shared with
// whoever started the shell, so it is never made non-blocking itself: a pipe or a terminal is
// opened anew, non-blocking, a socket is sent to without waiting, and anything else is
// written only when it polls writable.
class ErrorStream {
 public:
  explicit ErrorStream(int fd) : fd_(fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
      return;
    }
    if (S_ISSOCK(status.st_mode)) {
      kind_ = Kind::socket;
    } else if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
      const std::string path = "/proc/self/fd/" + std::to_string(fd);
      own_ = Descriptor(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
      kind_ = own_ ? Kind::own : Kind::polled;
    } else {
      kind_ = Kind::polled;
    }
  }

  bool write(LogSink::Source source, std::string_view message) {
    if (kind_ == Kind::none) {
      return false;
    }
    // A line that broke off (a terminal takes part of a line when it is short of room) is ended
    // before the next.
    const bool broken = broken_.exchange(false);
    std::string line = broken ? "\n" : "";
    line += "quendrix: ";
    line += sourceName(source);
    line += ": ";
    // At most PIPE_BUF bytes in all, which a pipe takes whole or not at all.
    line += text::cutUtf8(message, PIPE_BUF - line.size() - 1);
    line += '\n';
    const ssize_t written = send(line);
    if (written == static_cast<ssize_t>(line.size())) {
      return true;
    }
    if (written > 0 || broken) {
      broken_ = true;
    }
    return false;
  }

 private:
  enum class Kind { none, socket, own, polled };

  ssize_t send(std::string_view bytes) {
    for (;;) {
      ssize_t written = -1;
      switch (kind_) {
        case Kind::socket:
          written = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
          break;
        case Kind::own:
          written = ::write(own_.get(), bytes.data(), bytes.size());
          break;
        case Kind::polled: {
          pollfd ready{fd_, POLLOUT, 0};
          if (::poll(&ready, 1, 0) != 1 || (ready.revents & POLLOUT) == 0) {
            return -1;
          }
          written = ::write(fd_, bytes.data(), bytes.size());
          break;
        }
        case Kind::none:
          return -1;
      }
      if (written >= 0 || errno != EINTR) {
        return written;
      }
    }
  }

  const int fd_;
  Kind kind_ = Kind::none;
  Descriptor own_;
  std::atomic<bool> broken_ = false;
};

// The journal's native protocol on its datagram socket, sent without waiting: one datagram of
// KEY=value lines, the message in the form that holds any bytes.
class Journal {
 public:
  enum class Sent { yes, full, unreachable };

  explicit Journal(const std::filesystem::path& socketPath) {
    const std::string path = socketPath.string();
    if (path.size() >= sizeof address_.sun_path || ::access(path.c_str(), W_OK) != 0) {
      return;
    }
    address_.sun_family = AF_UNIX;
    std::memcpy(address_.sun_path, path.c_str(), path.size() + 1);
    socket_ = Descriptor(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  }

  bool present() const { return static_cast<bool>(socket_); }

  Sent send(LogSink::Source source, std::string_view message) {
    std::string datagram = "PRIORITY=";
    datagram += source == LogSink::Source::engine ? "6" : "4";
    datagram += "\nSYSLOG_IDENTIFIER=quendrix\nQUENDRIX_SOURCE=";
    datagram += sourceName(source);
    datagram += "\nMESSAGE\n";
    std::uint64_t size = message.size();
    for (int i = 0; i < 8; ++i) {
      datagram += static_cast<char>((size >> (8 * i)) & 0xFF);  // little-endian length
    }
    datagram += message;
    datagram += '\n';
    for (;;) {
      if (::sendto(socket_.get(), datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                   reinterpret_cast<const sockaddr*>(&address_), sizeof address_) >= 0) {
        return Sent::yes;
      }
      if (errno == EINTR) {
        continue;
      }
      return errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS ? Sent::full
                                                                         : Sent::unreachable;
    }
  }

 private:
  sockaddr_un address_{};
  Descriptor socket_;
};

class StructuredLog final : public LogSink {
 public:
  StructuredLog(int errorDescriptor, const std::filesystem::path& journalSocket)
      : error_(errorDescriptor), journal_(journalSocket) {}

  bool write(Source source, std::string_view line) override {
    if (journal_.present()) {
      switch (journal_.send(source, line)) {
        case Journal::Sent::yes:
          return true;
        case Journal::Sent::full:
          return false;
        case Journal::Sent::unreachable:
          break;  // the journal has gone: standard error takes the line
      }
    }
    return error_.write(source, line);
  }

 private:
  ErrorStream error_;
  Journal journal_;
};

}  // namespace

std::unique_ptr<LogSink> makeStructuredLog() {
  return makeStructuredLog(STDERR_FILENO, journalSocket);
}

std::unique_ptr<LogSink> makeStructuredLog(int errorDescriptor,
                                           const std::filesystem::path& journalSocket) {
  return std::make_unique<StructuredLog>(errorDescriptor, journalSocket);
}

}  // namespace quendrix::platform::glib
