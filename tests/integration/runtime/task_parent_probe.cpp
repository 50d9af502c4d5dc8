// A parent for the tests to kill. "parent" launches this program again as "child" through a
// Task, both writing to the same standard output, then waits to be killed. "child" prints
// "running <pid>" and, on SIGTERM, "terminated", then ends.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/process.h"

namespace {

void reportTerminated(int) {
  static const char text[] = "terminated\n";
  [[maybe_unused]] auto written = ::write(1, text, sizeof text - 1);
  ::_exit(0);
}

int runChild() {
  struct sigaction action {};
  action.sa_handler = reportTerminated;
  ::sigaction(SIGTERM, &action, nullptr);
  std::printf("running %d\n", int(::getpid()));
  std::fflush(stdout);
  for (;;) {
    ::pause();
  }
}

int runParent(const char* self) {
  quendrix::runtime::Task child;
  child.setExecutable(self);
  child.setArguments({"child"});
  child.setEnvironment({});
  if (auto error = child.launch()) {
    std::fprintf(stderr, "%s\n", error->c_str());
    return 1;
  }
  for (;;) {
    ::pause();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "child") == 0) {
    return runChild();
  }
  if (argc == 2 && std::strcmp(argv[1], "parent") == 0) {
    return runParent(argv[0]);
  }
  std::fprintf(stderr, "usage: %s parent|child\n", argv[0]);
  return 2;
}
