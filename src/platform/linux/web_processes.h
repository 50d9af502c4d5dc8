#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quendrix::platform {

// The toolkit the desktop's windows are made with, whose variables differ.
enum class Toolkit { gtk3, gtk4 };

struct EnvironmentSetting {
  std::string name;
  std::string value;
  bool operator==(const EnvironmentSetting&) const = default;
};

// What the web processes start with beyond what the web view gives them. Every step that
// concerns them comes before the first web process starts; main thread only.
class WebProcessSetup {
 public:
  virtual ~WebProcessSetup() = default;
  // The user's folder for files that last as long as the session: the runtime folder, the
  // cache folder where the session names none.
  virtual std::filesystem::path runtimeFolder() = 0;
  // Sets the variables for this process and the web processes it starts. Every other program
  // the shell launches gets the user's own value of each in its place, or none.
  virtual void setEnvironment(const std::vector<EnvironmentSetting>& settings) = 0;
  // Once the display is open: the family fontconfig matches for the desktop's interface font;
  // nothing when there is none.
  virtual std::optional<std::string> interfaceFontFamily() = 0;
  // The configuration file fontconfig loads for the user, as the user's environment has it.
  virtual std::optional<std::filesystem::path> fontConfiguration() = 0;
  // Writes the file, which lies below the runtime folder, whole in place of what it held, so
  // that a reader sees the old text or the new one. The folders between are the shell's own:
  // made when missing, and refused when one is a link or another user's. Nothing when it is
  // written, else why not.
  virtual std::optional<std::string> replaceFile(const std::filesystem::path& file,
                                                 const std::string& text) = 0;
  // Lets the web processes read the folder inside their sandbox.
  virtual void shareWithWebProcesses(const std::filesystem::path& folder) = 0;
};

}  // namespace quendrix::platform
