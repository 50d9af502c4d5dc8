/*
 * Carries a download from the save panel to its end. decideDestination asks for the place, chosen
 * prepares the files, enters the download in ongoing_ under a new number and starts the write, and
 * ended takes it out again, keeps or drops the file and gives notice. The callbacks hold this
 * object weakly, and the number ties progress and end to their entry.
 */
#include "app/downloads/downloads.h"

#include <utility>

#include "app/while_alive.h"

namespace quendrix::app {

Downloads::Downloads(std::shared_ptr<const AppServices> services,
                     std::shared_ptr<const Surface> surface)
    : services_(std::move(services)), surface_(std::move(surface)) {}

void Downloads::decideDestination(std::shared_ptr<platform::Download> download,
                                  const std::string& suggestedFilename) {
  if (!surface_->window) {
    download->cancel();  // nowhere to ask, so nothing is written
    return;
  }
  // The page stays where it is; the download waits for the panel.
  services_->panels->beginSavePanel(
      *surface_->window,
      webhost::downloadPanelSettings(suggestedFilename, services_->downloadsFolder,
                                     services_->homeFolder),
      [weakSelf = weak_from_this(), download](platform::ModalResponse response,
                                              std::optional<std::filesystem::path> chosen) {
        auto self = weakSelf.lock();
        if (!self || response != platform::ModalResponse::ok) {
          download->cancel();
          return;
        }
        self->chosen(download, std::move(chosen));
      });
}

void Downloads::chosen(std::shared_ptr<platform::Download> download,
                       std::optional<std::filesystem::path> target) {
  auto files = target ? webhost::prepareDownload(*target) : std::nullopt;
  if (!files) {
    download->cancel();  // the folder takes no file: nothing is written anywhere
    return;
  }
  const unsigned identifier = next_++;
  // The entry is made before writeTo starts, so that progress and end find it whenever they are
  // reported.
  ongoing_.emplace(identifier, Ongoing{download, *files});
  download->observeProgress(whileAlive(weak_from_this(), &Downloads::progressed, identifier));
  showProgress();
  download->writeTo(files->temporary,
                    [weakSelf = weak_from_this(), identifier, files = *files](bool complete) {
                      if (auto self = weakSelf.lock()) {
                        self->ended(identifier, complete);
                      } else {
                        // With this object gone ongoing_ is gone too, so the callback carries its
                        // own copy of the files to clean up.
                        webhost::abandonDownload(files);
                      }
                    });
}

void Downloads::ended(unsigned identifier, bool complete) {
  const auto found = ongoing_.find(identifier);
  if (found == ongoing_.end()) {
    return;  // stopped on the way out
  }
  // Copied before the erase, which destroys the entry that found points to.
  const webhost::DownloadFiles files = found->second.files;
  ongoing_.erase(found);
  bool kept = false;
  if (complete) {
    // A finished write counts as kept only if this succeeds; the notice goes by kept, not by
    // complete.
    kept = webhost::completeDownload(files);
  } else {
    webhost::abandonDownload(files);
    // Without its name: the log says what failed, not what the user keeps.
    if (services_->log) {
      services_->log->shellFailure("a download did not complete");
    }
  }
  showProgress();
  noticeEnd(identifier, files.target, kept);
  // Last, because it can let a waiting quit go on; by now the entry is gone and the notice sent.
  mayHaveEnded();
}

void Downloads::stopAll() {
  // The map is emptied before any cancel, so an end reported during or after it finds no entry and
  // gives no notice.
  auto stopping = std::move(ongoing_);
  ongoing_.clear();
  for (auto& [identifier, ongoing] : stopping) {
    ongoing.download->cancel();
    webhost::abandonDownload(ongoing.files);
  }
  showProgress();
}

}  // namespace quendrix::app
