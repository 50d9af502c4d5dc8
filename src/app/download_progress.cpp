/*
 * Words what the user sees while downloads run: a progress indicator averaged over them, and the
 * question asked before quitting.
 */
#include "app/download_progress.h"

#include <algorithm>
#include <cmath>

#include "app/notification_text.h"
#include "platform/question.h"

namespace quendrix::app {

std::optional<platform::ProgressIndicator> downloadIndicator(
    std::span<const RunningDownload> running) {
  if (running.empty()) {
    return std::nullopt;
  }
  double sum = 0;
  for (const RunningDownload& download : running) {
    // A fraction that is NaN or infinite counts as 0, because one NaN would spoil the whole sum.
    sum += std::isfinite(download.fraction) ? std::clamp(download.fraction, 0.0, 1.0) : 0.0;
  }
  const double fraction = sum / static_cast<double>(running.size());
  // Rounded down, so 0.999 still reads 99 %. Two downloads at 0.5 and 1.0 give 0.75 and "2
  // downloads — 75 %".
  const std::string percent = std::to_string(static_cast<int>(std::floor(fraction * 100))) + " %";
  const std::string what = running.size() == 1 ? cutForNotification(running.front().name, 40)
                                               : std::to_string(running.size()) + " downloads";
  return platform::ProgressIndicator{what + " \u2014 " + percent, fraction};
}

platform::Question quitDuringDownloadsQuestion(std::size_t running) {
  return {running == 1 ? "A download is still running" : "Downloads are still running",
          "Quitting now stops " + std::string(running == 1 ? "it" : "them") +
              " and leaves no partial file.",
          {quitButton, stayButton}};
}

}  // namespace quendrix::app
