/*
 * Creates a file under a fresh name by adding random letters and digits to the prefix and letting
 * the kernel settle, through O_EXCL, whether that name was free. Both public functions share one
 * loop: one passes a folder path and returns just the file's path, the other passes an open folder
 * and hands the open file on.
 */
#include "runtime/unique_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

namespace quendrix::runtime {

namespace {

constexpr std::string_view alphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int randomLength = 6;
constexpr int attempts = 100;

std::optional<OpenedUniqueFile> openUnique(int folder, const std::filesystem::path& path,
                                           std::string_view prefix, int mode) {
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::string name(prefix);
    for (int index = 0; index < randomLength; ++index) {
      name += alphabet[pick(device)];
    }
    // With an open folder the name stays bare and openat resolves it there; otherwise it carries
    // the folder's path.
    const std::filesystem::path where =
        folder == AT_FDCWD ? path / name : std::filesystem::path(name);
    Descriptor descriptor(::openat(folder, where.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (descriptor) {
      return OpenedUniqueFile{std::move(descriptor), where.string()};
    }
    // Only a taken name is worth another draw; any other error ends the search at once.
    if (errno != EEXIST) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> createUniqueFile(const std::filesystem::path& folder,
                                                      std::string_view prefix) {
  const std::optional<OpenedUniqueFile> file = openUnique(AT_FDCWD, folder, prefix, 0666);
  if (!file) {
    return std::nullopt;
  }
  return file->name;
}

std::optional<OpenedUniqueFile> openUniqueFileAt(int folder, std::string_view prefix, int mode) {
  return openUnique(folder, {}, prefix, mode);
}

}  // namespace quendrix::runtime
