// The shell's log on real descriptors: a standard error or a journal that nobody reads never
// holds up a writer; what could not go out is counted and told once writing works again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "platform/glib/structured_log.h"
#include "supervisor/counting_log.h"

namespace quendrix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int lineCount = 5000;

struct Ends {
  int read = -1;
  int write = -1;
  ~Ends() {
    for (const int fd : {read, write}) {
      if (fd >= 0) {
        ::close(fd);
      }
    }
  }
};

// What the descriptor holds now, without waiting.
std::string drain(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::string text;
  char buffer[65536];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// Writes the lines on a thread of their own: whether they were all written within `limit`.
// A writer that is held up is let go by reading what it waits on, so the test can end.
bool writesWithin(platform::ShellLog& log, int lines, int readEnd,
                  std::chrono::milliseconds limit) {
  auto done = std::async(std::launch::async, [&] {
    for (int i = 0; i < lines; ++i) {
      log.engineLine("line " + std::to_string(i) + " " + std::string(200, 'x'));
    }
  });
  if (done.wait_for(limit) == std::future_status::ready) {
    return true;
  }
  while (done.wait_for(10ms) != std::future_status::ready) {
    drain(readEnd);
  }
  return false;
}

enum class Kind { pipe, socket, terminal };

Ends make(Kind kind) {
  Ends ends;
  switch (kind) {
    case Kind::pipe: {
      int fds[2];
      EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
      ends.read = fds[0];
      ends.write = fds[1];
      break;
    }
    case Kind::socket: {
      int fds[2];
      EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
      ends.read = fds[0];
      ends.write = fds[1];
      break;
    }
    case Kind::terminal: {
      ends.read = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      EXPECT_GE(ends.read, 0);
      EXPECT_EQ(::grantpt(ends.read), 0);
      EXPECT_EQ(::unlockpt(ends.read), 0);
      ends.write = ::open(::ptsname(ends.read), O_RDWR | O_NOCTTY | O_CLOEXEC);
      EXPECT_GE(ends.write, 0);
      termios mode{};
      ::tcgetattr(ends.write, &mode);
      ::cfmakeraw(&mode);  // line feeds as they are
      ::tcsetattr(ends.write, TCSANOW, &mode);
      break;
    }
  }
  return ends;
}

std::string expected(int index) {
  return "quendrix: engine: line " + std::to_string(index) + " " + std::string(200, 'x');
}

// The index of the written line that `line` is, from `from` on; -1 when it is none of them.
int wholeLine(const std::string& line, int from) {
  for (int index = from; index < lineCount; ++index) {
    if (line == expected(index)) {
      return index;
    }
  }
  return -1;
}

TEST(ShellLog, AStandardErrorNobodyReadsHoldsUpNoWriter) {
  const struct {
    const char* name;
    Kind kind;
  } cases[] = {{"pipe", Kind::pipe}, {"socket", Kind::socket}, {"terminal", Kind::terminal}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ends ends = make(c.kind);
    const int flags = ::fcntl(ends.write, F_GETFL);
    supervisor::CountingLog log(platform::glib::makeStructuredLog(ends.write, "/nonexistent"));
    EXPECT_TRUE(writesWithin(log, lineCount, ends.read, 5s)) << "a write waited for a reader";
    // The description shared with whoever started the shell is left as it was.
    EXPECT_EQ(::fcntl(ends.write, F_GETFL), flags);

    const std::string kept = drain(ends.read);
    ASSERT_FALSE(kept.empty());
    if (c.kind == Kind::terminal) {
      // A terminal frees room as its line discipline hands on what it holds, so lines may come
      // after one that broke off, the first of them after the line feed that ends it. Every line
      // is whole, a broken piece of one, or a count of those left out; together the whole ones
      // and the counts make every line written.
      log.engineLine("after");
      const std::string all = kept + drain(ends.read);
      ASSERT_TRUE(all.ends_with("\n"))
          << all.substr(all.size() - std::min<std::size_t>(80, all.size()));
      int next = 0;
      int whole = 0;
      int told = 0;
      bool after = false;
      for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = all.find('\n', at);
        const std::string line = all.substr(at, end - at);
        at = end + 1;
        constexpr std::string_view count = "quendrix: shell: ";
        if (line == "quendrix: engine: after") {
          after = true;
        } else if (line.starts_with(count)) {
          told += std::stoi(line.substr(count.size()));
        } else if (const int index = wholeLine(line, next); index >= 0) {
          ++whole;
          next = index + 1;
        } else {
          EXPECT_TRUE(line.starts_with("quendrix: engine: line ") ||
                      std::string_view("quendrix: engine: line ").starts_with(line))
              << "neither whole, nor a piece of a line: " << line.substr(0, 80);
        }
      }
      EXPECT_TRUE(after);
      EXPECT_LT(whole, lineCount);
      EXPECT_EQ(whole + told, lineCount) << "every line is kept or counted";
      continue;
    }
    // A pipe or a socket takes whole lines, the first ones; then, once read, the next line and
    // how many were left out.
    int seen = 0;
    for (std::size_t at = 0; at < kept.size(); ++seen) {
      const std::string line = expected(seen) + "\n";
      ASSERT_EQ(kept.compare(at, line.size(), line), 0) << kept.substr(at, 80);
      at += line.size();
    }
    ASSERT_LT(seen, lineCount);
    log.engineLine("after");
    EXPECT_EQ(drain(ends.read), "quendrix: engine: after\nquendrix: shell: " +
                                    std::to_string(lineCount - seen) + " lines left out\n");
  }
}

TEST(ShellLog, ALongLineGoesToAPipeWholeOrNotAtAll) {
  const Ends ends = make(Kind::pipe);
  supervisor::CountingLog log(platform::glib::makeStructuredLog(ends.write, "/nonexistent"));
  log.engineLine(std::string(4096, 'x'));
  const std::string line = drain(ends.read);
  EXPECT_EQ(line.size(), static_cast<std::size_t>(PIPE_BUF));
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find_first_not_of('x', 18), line.size() - 1);
}

// The fields of one datagram of the journal's native protocol.
std::map<std::string, std::string> fieldsOf(std::string_view datagram) {
  std::map<std::string, std::string> fields;
  while (!datagram.empty()) {
    const std::size_t end = datagram.find_first_of("=\n");
    if (end == std::string_view::npos) {
      break;
    }
    const std::string name(datagram.substr(0, end));
    if (datagram[end] == '=') {
      const std::size_t lineEnd = datagram.find('\n', end);
      fields[name] = std::string(datagram.substr(end + 1, lineEnd - end - 1));
      datagram.remove_prefix(lineEnd + 1);
      continue;
    }
    std::uint64_t size = 0;
    for (int i = 0; i < 8; ++i) {
      size |= std::uint64_t(static_cast<unsigned char>(datagram[end + 1 + i])) << (8 * i);
    }
    fields[name] = std::string(datagram.substr(end + 9, size));
    datagram.remove_prefix(end + 9 + size + 1);
  }
  return fields;
}

std::vector<std::map<std::string, std::string>> received(int socket) {
  std::vector<std::map<std::string, std::string>> all;
  char buffer[65536];
  for (ssize_t got; (got = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
    all.push_back(fieldsOf(std::string_view(buffer, static_cast<std::size_t>(got))));
  }
  return all;
}

TEST(ShellLog, AJournalThatIsBehindHoldsUpNoWriter) {
  std::string folder = (fs::temp_directory_path() / "quendrix-log.XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const fs::path path = fs::path(folder) / "journal";
  Ends journal;
  journal.read = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(journal.read, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const Ends error = make(Kind::pipe);

  supervisor::CountingLog log(platform::glib::makeStructuredLog(error.write, path));
  EXPECT_TRUE(writesWithin(log, lineCount, journal.read, 5s)) << "a write waited for the journal";
  const auto kept = received(journal.read);
  ASSERT_FALSE(kept.empty());
  ASSERT_LT(kept.size(), static_cast<std::size_t>(lineCount));
  EXPECT_EQ(kept[0].at("MESSAGE"), "line 0 " + std::string(200, 'x'));
  EXPECT_EQ(kept[0].at("PRIORITY"), "6");
  EXPECT_EQ(kept[0].at("SYSLOG_IDENTIFIER"), "quendrix");
  EXPECT_EQ(kept[0].at("QUENDRIX_SOURCE"), "engine");
  EXPECT_EQ(kept.back().at("MESSAGE"),
            "line " + std::to_string(kept.size() - 1) + " " + std::string(200, 'x'));

  log.shellFailure("after\non two lines");
  const auto after = received(journal.read);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].at("MESSAGE"), "after\non two lines");
  EXPECT_EQ(after[1].at("MESSAGE"), std::to_string(lineCount - kept.size()) + " lines left out");
  EXPECT_EQ(after[1].at("QUENDRIX_SOURCE"), "shell");
  EXPECT_EQ(after[1].at("PRIORITY"), "4");
  EXPECT_EQ(drain(error.read), "") << "standard error took lines the journal was behind on";

  // A journal that has gone: standard error takes the lines.
  fs::remove_all(folder);
  log.engineLine("on standard error");
  EXPECT_EQ(drain(error.read), "quendrix: engine: on standard error\n");
}

}  // namespace
}  // namespace quendrix
