// A stand-in engine for the round-trip benchmarks. It waits for "go N" on its standard input,
// then makes N round trips and writes "done F" on its standard output, F being the number of
// answers that were not the expected one.
//   keychain: each round trip is a keychain request on standard error and its reply on standard
//             input (sets and gets of one account, in turn).
//   echo:     each round trip is "ping" on standard output answered by "pong" on standard input.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count <= 0) {
      return false;
    }
    bytes.remove_prefix(size_t(count));
  }
  return true;
}

class LineReader {
 public:
  std::optional<std::string> next() {
    for (;;) {
      if (const auto feed = pending_.find('\n'); feed != std::string::npos) {
        std::string line = pending_.substr(0, feed);
        pending_.erase(0, feed + 1);
        return line;
      }
      char block[4096];
      const ssize_t count = ::read(0, block, sizeof block);
      if (count <= 0) {
        return std::nullopt;
      }
      pending_.append(block, size_t(count));
    }
  }

 private:
  std::string pending_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    return 2;
  }
  const bool keychain = std::strcmp(argv[1], "keychain") == 0;
  LineReader input;
  long id = 0;
  while (auto trigger = input.next()) {
    if (!trigger->starts_with("go ")) {
      return 3;
    }
    const long rounds = std::strtol(trigger->c_str() + 3, nullptr, 10);
    long failures = 0;
    for (long round = 0; round < rounds; ++round) {
      ++id;
      std::string expected;
      if (keychain) {
        const std::string number = std::to_string(id);
        std::string request;
        if (id % 2 == 0) {
          request = "QXKC {\"id\":" + number +
                    ",\"op\":\"set\",\"account\":\"bench\",\"value\":\"secret " + number + "\"}\n";
          expected = "{\"id\":" + number + ",\"ok\":true}";
        } else {
          request = "QXKC {\"id\":" + number + ",\"op\":\"get\",\"account\":\"bench\"}\n";
          expected = "{\"id\":" + number + ",\"ok\":true,\"value\":\"secret " +
                     std::to_string(id - 1) + "\"}";
        }
        if (!writeAll(2, request)) {
          return 4;
        }
      } else {
        if (!writeAll(1, "ping\n")) {
          return 4;
        }
        expected = "pong";
      }
      const auto answer = input.next();
      if (!answer) {
        return 5;
      }
      failures += *answer == expected ? 0 : 1;
    }
    if (!writeAll(1, "done " + std::to_string(failures) + "\n")) {
      return 6;
    }
  }
  return 0;
}
