#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quendrix::platform {

class Window;

enum class ModalResponse { cancel = 0, ok = 1 };

// An open panel's settings, in the order they are applied. Unset optionals keep the panel's own.
struct OpenPanelSettings {
  bool canChooseFiles = true;
  bool canChooseDirectories = false;
  bool allowsMultipleSelection = false;
  std::optional<std::string> prompt;  // the title of the default button
  std::optional<bool> canCreateDirectories;
  std::optional<std::string> message;  // the text at the top of the panel
  bool operator==(const OpenPanelSettings&) const = default;
};

struct AlertSettings {
  std::string messageText;
  bool operator==(const AlertSettings&) const = default;
};

class Panels {
 public:
  using OpenPanelCompletion =
      std::function<void(ModalResponse response, std::vector<std::filesystem::path> chosen)>;

  virtual ~Panels() = default;
  // Begins an open panel modal to the window and returns at once; the completion runs later on
  // the main thread, exactly once.
  virtual void beginOpenPanel(Window& window, const OpenPanelSettings& settings,
                              OpenPanelCompletion completion) = 0;
  // Shows an alert with one default button and returns once the user has dismissed it.
  virtual void runAlert(const AlertSettings& settings) = 0;
};

}  // namespace quendrix::platform
