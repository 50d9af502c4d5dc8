#include "runtime/process_end.h"

#include <unistd.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace quendrix::runtime {

void endProcessNow(int status) {
#if defined(__SANITIZE_ADDRESS__)
  // Everything still alive is reachable from here, so only what was lost is reported.
  __lsan_do_leak_check();
#endif
  std::fflush(nullptr);
  ::_exit(status);
}

}  // namespace quendrix::runtime
