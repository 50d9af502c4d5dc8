/*
 * Takes a download from the save panel to its end: the data is written to a temporary path, and
 * the end either completes or abandons the files. The downloads map holds what is running;
 * whichever of a normal end and a stop removes the entry first settles its files.
 */
#include "app/app_delegate.h"

namespace quendrix::app {

void AppDelegate::decideDownloadDestination(std::shared_ptr<platform::Download> download,
                                            const std::string& suggestedFilename) {
  if (!window) {
    download->cancel();  // nowhere to ask, so nothing is written
    return;
  }
  // The page stays where it is; the download waits for the panel.
  services.panels->beginSavePanel(
      *window,
      webhost::downloadPanelSettings(suggestedFilename, services.downloadsFolder,
                                     services.homeFolder),
      [weakSelf = weak_from_this(), download](platform::ModalResponse response,
                                              std::optional<std::filesystem::path> chosen) {
        auto self = weakSelf.lock();
        if (!self || response != platform::ModalResponse::ok) {
          download->cancel();
          return;
        }
        self->downloadChosen(download, std::move(chosen));
      });
}

void AppDelegate::downloadChosen(std::shared_ptr<platform::Download> download,
                                 std::optional<std::filesystem::path> target) {
  auto files = target ? webhost::prepareDownload(*target) : std::nullopt;
  if (!files) {
    download->cancel();  // the folder takes no file: nothing is written anywhere
    return;
  }
  const unsigned identifier = nextDownload++;
  // Entered before the callbacks are set, since both find the download by this identifier.
  downloads.emplace(identifier, OngoingDownload{download, *files});
  download->observeProgress([weakSelf = weak_from_this(), identifier](double fraction) {
    if (auto self = weakSelf.lock()) {
      self->downloadProgressed(identifier, fraction);
    }
  });
  showDownloadProgress();
  download->writeTo(files->temporary,
                    [weakSelf = weak_from_this(), identifier, files = *files](bool complete) {
                      if (auto self = weakSelf.lock()) {
                        self->downloadEnded(identifier, complete);
                      } else {
                        // With the delegate gone there is no entry to consult, so the captured
                        // copy of the paths is used.
                        webhost::abandonDownload(files);
                      }
                    });
}

void AppDelegate::downloadEnded(unsigned identifier, bool complete) {
  const auto found = downloads.find(identifier);
  if (found == downloads.end()) {
    return;  // stopped on the way out
  }
  // Copied out because the erase destroys the entry, while the paths are needed to the end.
  const webhost::DownloadFiles files = found->second.files;
  downloads.erase(found);
  bool kept = false;
  if (complete) {
    // If this returns false, even a fully received download is announced as failed.
    kept = webhost::completeDownload(files);
  } else {
    webhost::abandonDownload(files);
    // Without its name: the log says what failed, not what the user keeps.
    if (services.log) {
      services.log->shellFailure("a download did not complete");
    }
  }
  showDownloadProgress();
  noticeDownloadEnd(identifier, files.target, kept);
  // Comes after the erase: only an empty map withdraws a pending quit question and lets the quit
  // go on.
  downloadsMayHaveEnded();
}

void AppDelegate::stopDownloads() {
  // Emptied before cancelling, so an end reported for one of these finds no entry and neither
  // abandons the files again nor sends a notice.
  auto stopping = std::move(downloads);
  downloads.clear();
  for (auto& [identifier, ongoing] : stopping) {
    ongoing.download->cancel();
    webhost::abandonDownload(ongoing.files);
  }
  showDownloadProgress();
}

}  // namespace quendrix::app
