#pragma once

#include <filesystem>
#include <string>

namespace quendrix::app {

// "file:///home/a%20b" for the absolute path "/home/a b": every byte but the unreserved ones
// and "/" percent-encoded.
std::string fileURL(const std::filesystem::path& path);

}  // namespace quendrix::app
