/*
 * Replaces a file by walking down from a base folder one name at a time, keeping the folder just
 * reached open and resolving the next name against its descriptor. A folder exchanged for a link
 * after its checks therefore cannot redirect later steps. The text goes to a temporary file in the
 * last folder, and a rename then puts it in place.
 */
#include "runtime/own_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/descriptor.h"
#include "runtime/unique_file.h"

namespace quendrix::runtime {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it must run before anything else can change it; callers without a system error
// set errno first.
std::string failure(const std::string& what, const fs::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

// The base folder, made where missing as g_mkdir_with_parents would.
Descriptor openBase(const fs::path& base) {
  Descriptor folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder || errno != ENOENT) {
    return folder;
  }
  fs::path made;
  // For /a/b this tries /, /a and /a/b in turn, and EEXIST lets the ones already there pass.
  for (const fs::path& part : base) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      return folder;
    }
  }
  folder.reset(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return folder;
}

// An absolute path begins with the part "/", which the slash test refuses.
bool plainName(const fs::path& part) {
  return !part.empty() && part != "." && part != ".." &&
         part.string().find('/') == std::string::npos;
}

}  // namespace

std::optional<std::string> replaceOwnFile(const fs::path& base, const fs::path& relative,
                                          std::string_view text) {
  Descriptor folder = openBase(base);
  if (!folder) {
    return failure("cannot open", base);
  }
  fs::path reached = base;
  for (const fs::path& part : relative.parent_path()) {
    reached /= part;
    if (!plainName(part)) {
      errno = EINVAL;
      return failure("cannot use", reached);
    }
    if (::mkdirat(folder.get(), part.c_str(), 0700) != 0 && errno != EEXIST) {
      return failure("cannot make", reached);
    }
    Descriptor next(
        ::openat(folder.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) {
      // A link gives ELOOP, anything else that is no folder ENOTDIR.
      return failure("refused", reached);
    }
    struct stat status {};
    // Asks the open descriptor, not the path, so the folder checked is the one used below.
    if (::fstat(next.get(), &status) != 0) {
      return failure("cannot read", reached);
    }
    if (status.st_uid != ::geteuid()) {
      return "refused " + reached.string() + ": the folder belongs to another user";
    }
    // A folder with mode 0755 has bits in 077 and is narrowed to 0700; one with 0700 is left
    // alone.
    if ((status.st_mode & 077) != 0 && ::fchmod(next.get(), 0700) != 0) {
      return failure("cannot close to others", reached);
    }
    folder = std::move(next);
  }
  const fs::path name = relative.filename();
  if (!plainName(name)) {
    errno = EINVAL;
    return failure("cannot use", base / relative);
  }
  std::optional<OpenedUniqueFile> written =
      openUniqueFileAt(folder.get(), "." + name.string() + "-", 0600);
  if (!written) {
    return failure("cannot write in", reached);
  }
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t count = ::write(written->descriptor.get(), rest.data(), rest.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      // The message is built before the unlink, which may overwrite errno.
      const std::string why = failure("cannot write", base / relative);
      ::unlinkat(folder.get(), written->name.c_str(), 0);
      return why;
    }
    rest.remove_prefix(static_cast<std::size_t>(count));
  }
  written->descriptor.reset();
  if (::renameat(folder.get(), written->name.c_str(), folder.get(), name.c_str()) != 0) {
    const std::string why = failure("cannot replace", base / relative);
    ::unlinkat(folder.get(), written->name.c_str(), 0);
    return why;
  }
  return std::nullopt;
}

}  // namespace quendrix::runtime
