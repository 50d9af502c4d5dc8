// Preloaded, it starts a thread in the shell from its constructor, before main, as WebKitGTK's
// allocator does in a build without sanitizers (they replace that allocator), so that the
// suite meets the thread the shell meets where it is installed. The thread only waits. Only
// the shell gets it: the processes the shell starts do not inherit the preload, and a wrapper
// that starts the shell is left alone.
#include <errno.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

[[gnu::constructor]] void startEarlyThread() {
  if (std::strcmp(program_invocation_short_name, "quendrix") != 0) {
    return;
  }
  ::unsetenv("LD_PRELOAD");
  pthread_t thread;
  if (::pthread_create(
          &thread, nullptr,
          +[](void*) -> void* {
            ::pthread_setname_np(::pthread_self(), "early-thread");
            while (true) {
              ::pause();
            }
          },
          nullptr) == 0) {
    ::pthread_detach(thread);
  }
}

}  // namespace
