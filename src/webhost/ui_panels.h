#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/panels.h"

namespace quendrix::webhost {

// The chooser behind a file input: one file, never a folder, whatever the input asks for. No
// prompt, message, title, folder or filter is set.
platform::OpenPanelSettings fileChooserSettings();

// What the file input is told: the one chosen file after OK, otherwise nothing at all (no
// list, not an empty one).
std::optional<std::string> fileChooserAnswer(bool accepted, std::optional<std::string> chosen);

// An alert for the page's alert(): its message text unchanged and the one default button.
platform::AlertSettings alertSettings(std::string_view message);

}  // namespace quendrix::webhost
