#pragma once

#include <filesystem>

namespace quendrix::platform {

// Where the application keeps what lasts between runs, and the session's runtime folder.
struct StoragePlaces {
  std::filesystem::path websiteData;  // what pages store
  std::filesystem::path cookies;      // an SQLite file
  std::filesystem::path cache;
  std::filesystem::path runtime;  // the sandbox keeps its bus relay's socket there
  std::filesystem::path frames;   // the window frames' key file
  std::filesystem::path zoom;     // the zoom's key file
  bool operator==(const StoragePlaces&) const = default;
};

}  // namespace quendrix::platform
