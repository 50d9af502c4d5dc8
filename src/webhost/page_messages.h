#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/panels.h"

namespace quendrix::webhost {

inline constexpr std::string_view messageHandlerName = "quendrix";
inline constexpr std::string_view themePrefix = "theme:";
// A longer body is ignored unread.
inline constexpr std::size_t maximumMessageSize = 64 * 1024;
// Only the main frame's document has the handler; a frame below it has none of its own.
inline constexpr bool messagesFromMainFrameOnly = true;

enum class FolderRequest { pickFolder, pickProjectFolder };

struct SetTheme {
  std::string value;  // everything after "theme:", unchanged, possibly empty

  bool operator==(const SetTheme&) const = default;
};

struct IgnoredMessage {
  bool operator==(const IgnoredMessage&) const = default;
};

using PageMessage = std::variant<IgnoredMessage, SetTheme, FolderRequest>;

// What a body posted to the "quendrix" handler asks for. The body is nothing when it is not a
// string. Matching is exact and case-sensitive; "theme:" is tested first. A body over the
// maximum size is ignored.
PageMessage classifyMessage(std::optional<std::string_view> body);

// Whether a message posted by the main frame's document at `pageURL` comes from the engine: the
// page's scheme, host and port are exactly the engine's. A page without an address, or one
// that cannot be parsed, is not the engine's.
bool fromEngine(std::optional<std::string_view> pageURL, std::string_view engineURL);

// The folder panel: folders only, one of them, starting in the user's home folder rather than
// wherever the process happens to run.
platform::OpenPanelSettings folderPanelSettings(FolderRequest request,
                                                const std::filesystem::path& home);

// The page function that receives the chosen folder.
std::string_view answerFunction(FolderRequest request);

// window.F && window.F(J[0]), with J the compact JSON array holding the path. Nothing when the
// path is not valid UTF-8, since it cannot travel as a string then.
std::optional<std::string> folderAnswerScript(FolderRequest request, std::string_view path);

// The end of a folder panel: the answer script after OK with a chosen folder, otherwise nothing
// (a cancelled panel tells the page nothing).
std::optional<std::string> folderPanelAnswer(FolderRequest request, bool accepted,
                                             std::optional<std::string_view> chosenPath);

}  // namespace quendrix::webhost
