#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace quendrix::runtime {

// A state file is a few lines; a longer one is not the shell's.
inline constexpr std::size_t largestStateFile = 64 * 1024;

struct StateFileRead {
  // The whole file; nothing when it is missing or was refused.
  std::optional<std::string> text;
  // Why a file that is there was not read: it is no regular file (a FIFO, a device, a folder),
  // it is larger than the bound, or it cannot be opened or read.
  std::optional<std::string> refusal;
};

// Reads a small file of the shell's own state without ever waiting on it: opened only when it
// is a regular file, without blocking, and read only when what was opened is still a regular
// file of at most `largest` bytes. A
// link is followed (the user may keep the folder's files elsewhere); what it leads to is held
// to the same rule.
StateFileRead readStateFile(const std::filesystem::path& file,
                            std::size_t largest = largestStateFile);

}  // namespace quendrix::runtime
