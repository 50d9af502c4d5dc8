#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/web_processes.h"
#include "platform/shell_log.h"

namespace quendrix::app {

// The fontconfig file the web processes load in place of the user's: that configuration
// whole, and one alias that makes the family system-ui the desktop's interface font. Without
// it the family is unknown and the font search runs through every name a page lists.
struct WebFontConfig {
  std::filesystem::path folder;  // shared with the web processes, holding only the file
  std::filesystem::path file;
  std::string text;
};

// The file for the interface family that fontconfig matched, including the configuration
// fontconfig loads for the user. Nothing when no alias can be made: no family, a family that is
// system-ui itself, or a name or path that fontconfig's XML cannot hold.
std::optional<WebFontConfig> webFontConfig(const std::filesystem::path& runtimeFolder,
                                           const std::filesystem::path& userConfiguration,
                                           std::string_view interfaceFamily);

// Writes the file, lets the web processes read it and has them load it; nothing changes when
// any step fails, and a file that cannot be written is told to `log`. Once the display is open,
// before the first web process.
void prepareWebFonts(platform::WebProcessSetup& setup, platform::ShellLog& log);

}  // namespace quendrix::app
