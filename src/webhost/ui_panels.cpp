#include "webhost/ui_panels.h"

namespace quendrix::webhost {

platform::OpenPanelSettings fileChooserSettings() {
  platform::OpenPanelSettings settings;
  settings.chooses = platform::PanelChoice::files;
  settings.allowsMultipleSelection = false;
  return settings;
}

std::optional<std::string> fileChooserAnswer(bool accepted, std::optional<std::string> chosen) {
  if (!accepted) {
    return std::nullopt;
  }
  return chosen;
}

platform::AlertSettings alertSettings(std::string_view message) {
  return {std::string(message)};
}

}  // namespace quendrix::webhost
