#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendrix::webhost {

// The chooser behind a file input: one file, never a folder, whatever the input asks for. No
// prompt, message, title, folder or filter is set.
struct FileChooserSettings {
  bool canChooseFiles;
  bool canChooseDirectories;
  bool allowsMultipleSelection;

  bool operator==(const FileChooserSettings&) const = default;
};

inline constexpr FileChooserSettings fileChooserSettings{true, false, false};

// What the file input is told: the one chosen file after OK, otherwise nothing at all (no
// list, not an empty one).
std::optional<std::string> fileChooserAnswer(bool accepted, std::optional<std::string> chosen);

// An alert for the page's alert(): its message text unchanged and the one default button.
struct AlertSettings {
  std::string messageText;
  int buttons;

  bool operator==(const AlertSettings&) const = default;
};

AlertSettings alertSettings(std::string_view message);

}  // namespace quendrix::webhost
