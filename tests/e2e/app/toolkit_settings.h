#pragma once

// The toolkit's own settings file for a session, where the shell's toolkit reads it.

#include <filesystem>
#include <fstream>
#include <string>

namespace quendrix::e2e {

// The folder under the configuration folder that the build's toolkit reads its settings from.
inline std::string toolkitSettingsFolder() {
  return std::string(QUENDRIX_E2E_TOOLKIT) == "gtk4" ? "gtk-4.0" : "gtk-3.0";
}

// Writes `lines` (each "name=value\n") as the toolkit's settings under `config`.
inline void writeToolkitSettings(const std::filesystem::path& config, const std::string& lines) {
  const std::filesystem::path folder = config / toolkitSettingsFolder();
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "settings.ini") << "[Settings]\n" << lines;
}

}  // namespace quendrix::e2e
