#include <fcntl.h>
#include <unistd.h>

#include "runtime/process.h"

namespace quendrix::runtime {

void ensureStandardStreamsOpen() {
  // A descriptor 0, 1 or 2 that is closed would be handed out by the next open or pipe, and a
  // child would then see a pipe where its standard stream should be.
  for (int fd = 0; fd < 3; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0) {
      int opened = ::open("/dev/null", O_RDWR);
      if (opened >= 0 && opened != fd) {
        ::close(opened);
      }
    }
  }
}

}  // namespace quendrix::runtime
