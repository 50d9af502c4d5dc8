#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/question.h"
#include "platform/window.h"

namespace quendrix::app {

struct RunningDownload {
  std::string name;  // the file's
  double fraction = 0;
};

// What the window shows while downloads run: the file's name and its percentage, or how many
// run and their average; nothing when none runs.
std::optional<platform::ProgressIndicator> downloadIndicator(
    std::span<const RunningDownload> running);

// Quitting while downloads run asks first; Alt+Q quits, Alt+S stays.
inline constexpr const char* stayButton = "_Stay";
inline constexpr const char* quitButton = "_Quit";
platform::Question quitDuringDownloadsQuestion(std::size_t running);

}  // namespace quendrix::app
