/*
 * Draws random names in a folder until an exclusive open creates one of them. The open is itself
 * the test for a taken name, so another process cannot claim it between check and creation. The
 * descriptor is closed at once and the caller gets the path.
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

}  // namespace

std::optional<std::filesystem::path> createUniqueFile(const std::filesystem::path& folder,
                                                      std::string_view prefix) {
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::string name(prefix);
    for (int index = 0; index < randomLength; ++index) {
      name += alphabet[pick(device)];
    }
    const std::filesystem::path path = folder / name;
    const int descriptor =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      ::close(descriptor);
      return path;
    }
    // Only a taken name is worth another draw; other errors end the search.
    if (errno != EEXIST) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace quendrix::runtime
