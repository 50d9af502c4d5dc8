#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/panels.h"
#include "platform/web_view.h"

namespace quendrix::webhost {

// A page dialog shows at most this much of its message.
inline constexpr std::size_t dialogMessageCharacters = 10000;
inline constexpr std::size_t dialogMessageLines = 50;
// Ends a message that was cut.
inline constexpr std::string_view cutMark = "\n[\u2026]";

// The chooser behind a file input: one file, never a folder, whatever the input asks for. No
// prompt, message, title, folder or filter is set.
platform::OpenPanelSettings fileChooserSettings();

// What the file input is told: the one chosen file after OK, otherwise nothing at all (no
// list, not an empty one).
std::optional<std::string> fileChooserAnswer(bool accepted, std::optional<std::string> chosen);

// The first dialogMessageCharacters characters and dialogMessageLines lines of a message, with
// the cut mark when anything was left out. Only what is kept is read past the cut; bytes that
// are not UTF-8 count as one character each.
std::string boundedMessage(std::string_view message);

// The shell's own dialog for a page's script dialog: titled with the application's name, never
// with the page's address; the message bounded; a prompt's default text (bounded too).
platform::PageDialogSettings pageDialogSettings(const platform::ScriptDialogRequest& request,
                                                std::string_view applicationName,
                                                bool offersSuppression);

// What the page's script gets back from the dialog's end: OK confirms and gives the prompt's
// text; cancel, and the choice to see no more dialogs, give false and null.
platform::ScriptDialogAnswer pageDialogAnswer(platform::ScriptDialogKind kind,
                                              const platform::PageDialogResponse& response);

// What the page gets when no dialog is shown for it.
platform::ScriptDialogAnswer unshownDialogAnswer(platform::ScriptDialogKind kind);

}  // namespace quendrix::webhost
