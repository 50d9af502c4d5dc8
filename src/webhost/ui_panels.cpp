/*
 * Turns a page's requests for dialogs and files into settings for the shell's panels, and the
 * panels' ends into the answers the page gets. A script dialog goes through pageDialogSettings
 * before it is shown and pageDialogAnswer after it ends, or through unshownDialogAnswer alone when
 * none is shown. No state is kept between calls, so the caller must pass the same kind to both
 * halves.
 */
#include "webhost/ui_panels.h"

#include <algorithm>

#include "text/utf8.h"

namespace quendrix::webhost {

namespace {

platform::PageDialogKind shownKind(platform::ScriptDialogKind kind) {
  switch (kind) {
    case platform::ScriptDialogKind::alert:
      return platform::PageDialogKind::alert;
    case platform::ScriptDialogKind::prompt:
      return platform::PageDialogKind::prompt;
    case platform::ScriptDialogKind::confirm:
      return platform::PageDialogKind::confirm;
    case platform::ScriptDialogKind::beforeUnload:
      return platform::PageDialogKind::leavePage;
  }
  // Reached only by a value outside the enumeration; without a default case, compilers can warn
  // when a new kind is not handled.
  return platform::PageDialogKind::alert;
}

}  // namespace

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
  // Still nothing when OK came without a choice.
  return chosen;
}

namespace {

// How many bytes of the text hold its first `characters` characters and `lines` lines.
std::size_t keptLength(std::string_view text, std::size_t characters, std::size_t lines) {
  std::size_t at = 0;
  std::size_t counted = 0;
  std::size_t line = 1;
  while (at < text.size() && counted < characters) {
    if (text[at] == '\n') {
      // Stops before the newline that would open one line too many, so that newline is not kept:
      // with 2 lines, "a\nb\nc" keeps the 3 bytes "a\nb".
      if (line == lines) {
        break;
      }
      ++line;
    }
    // A byte that starts no character counts as one.
    at += std::max<std::size_t>(1, text::characterLength(text.substr(at)));
    ++counted;
  }
  return at;
}

}  // namespace

std::string boundedMessage(std::string_view message) {
  const std::size_t at = keptLength(message, dialogMessageCharacters, dialogMessageLines);
  std::string kept(message.substr(0, at));
  // A newline ending the last permitted line counts as left out, so it too brings the mark.
  if (at < message.size()) {
    kept += cutMark;
  }
  return kept;
}

platform::PageDialogSettings pageDialogSettings(const platform::ScriptDialogRequest& request,
                                                std::string_view applicationName,
                                                bool offersSuppression) {
  platform::PageDialogSettings settings;
  settings.kind = shownKind(request.kind);
  settings.title = std::string(applicationName);
  settings.messageText = boundedMessage(request.message);
  if (request.kind == platform::ScriptDialogKind::prompt) {
    // Cut without the mark, which would otherwise become part of the text the user edits and the
    // page receives.
    const std::string_view text = request.defaultText;
    settings.defaultText =
        std::string(text.substr(0, keptLength(text, dialogMessageCharacters, dialogMessageLines)));
  }
  settings.offersSuppression = offersSuppression;
  return settings;
}

platform::ScriptDialogAnswer pageDialogAnswer(platform::ScriptDialogKind kind,
                                              const platform::PageDialogResponse& response) {
  platform::ScriptDialogAnswer answer;
  // Suppression outweighs OK: a confirm ended with both gives false.
  if (response.response != platform::ModalResponse::ok || response.suppress) {
    return answer;  // false and null; a page about to be left stays
  }
  // An alert has nothing to confirm, so it stays false even after OK; for beforeUnload, true means
  // leave.
  answer.confirmed = kind != platform::ScriptDialogKind::alert;
  if (kind == platform::ScriptDialogKind::prompt) {
    answer.text = response.text;
  }
  return answer;
}

platform::ScriptDialogAnswer unshownDialogAnswer(platform::ScriptDialogKind kind) {
  platform::ScriptDialogAnswer answer;
  // A page about to be left is let go: the shell is quitting, or the user asked for no more.
  answer.confirmed = kind == platform::ScriptDialogKind::beforeUnload;
  return answer;
}

}  // namespace quendrix::webhost
