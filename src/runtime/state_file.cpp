#include "runtime/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/descriptor.h"

namespace quendrix::runtime {

namespace {

StateFileRead refused(std::string why) {
  return {std::nullopt, std::move(why)};
}

}  // namespace

StateFileRead readStateFile(const std::filesystem::path& file, std::size_t largest) {
  // A device is not even opened: opening one may do something (a watchdog starts). What is
  // opened is checked again below, in case the place changed in between.
  struct stat found {};
  if (::stat(file.c_str(), &found) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      return {};
    }
    return refused(std::strerror(errno));
  }
  if (!S_ISREG(found.st_mode)) {
    return refused("not a regular file");
  }
  // O_NONBLOCK: opening a FIFO for reading returns at once instead of waiting for a writer.
  const Descriptor descriptor(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!descriptor) {
    if (errno == ENOENT || errno == ENOTDIR) {
      return {};
    }
    return refused(std::strerror(errno));
  }
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0) {
    return refused(std::strerror(errno));
  }
  if (!S_ISREG(status.st_mode)) {
    return refused("not a regular file");
  }
  if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > largest) {
    return refused("larger than " + std::to_string(largest) + " bytes");
  }
  // Read up to one byte past the bound, in case the file grew since it was measured.
  std::string text(largest + 1, '\0');
  std::size_t length = 0;
  while (length < text.size()) {
    const ssize_t count = ::read(descriptor.get(), text.data() + length, text.size() - length);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return refused(std::strerror(errno));
    }
    if (count == 0) {
      break;
    }
    length += static_cast<std::size_t>(count);
  }
  if (length > largest) {
    return refused("larger than " + std::to_string(largest) + " bytes");
  }
  text.resize(length);
  return {std::move(text), std::nullopt};
}

}  // namespace quendrix::runtime
