#include "webhost/ui_panels.h"

namespace quendrix::webhost {

std::optional<std::string> fileChooserAnswer(bool accepted, std::optional<std::string> chosen) {
  if (!accepted) {
    return std::nullopt;
  }
  return chosen;
}

AlertSettings alertSettings(std::string_view message) {
  return {std::string(message), 1};
}

}  // namespace quendrix::webhost
