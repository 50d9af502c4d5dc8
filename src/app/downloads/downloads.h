#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/app_services.h"
#include "app/surface.h"
#include "platform/panels.h"
#include "platform/web_view.h"
#include "platform/window.h"
#include "webhost/downloads.h"

namespace quendrix::app {

// The page's downloads: where each goes (the save panel), its data into a temporary file until
// it has ended, their progress in the window, a notice when each ends, and the question whether
// to stop them when the user quits. Main thread only.
class Downloads : public std::enable_shared_from_this<Downloads> {
 public:
  Downloads(std::shared_ptr<const AppServices> services, std::shared_ptr<const Surface> surface);

  // Asks where the download goes; it waits for the panel, and without a window nothing is
  // written.
  void decideDestination(std::shared_ptr<platform::Download> download,
                         const std::string& suggestedFilename);
  // Quitting interrupts what is still being written: it is stopped and its temporary file goes.
  void stopAll();
  // One step of quitting: while downloads run, asks whether to stop them; `proceed` runs with
  // true to go on quitting, false to stay. Without downloads it runs at once with true.
  void askToQuit(std::function<void(bool proceed)> proceed);
  // A click on a download's notification or its button.
  void notificationActivated(const std::string& id);

 private:
  void chosen(std::shared_ptr<platform::Download> download,
              std::optional<std::filesystem::path> target);
  void ended(unsigned identifier, bool complete);
  void progressed(unsigned identifier, double fraction);
  // The window's indicator for the downloads that run now.
  void showProgress();
  void quitQuestionAnswered(const platform::Question& question, std::size_t chosen);
  // After a download has ended: with none left, a question whether to stop them goes.
  void mayHaveEnded();
  // A desktop notification that a download has ended, naming its file.
  void noticeEnd(unsigned identifier, const std::filesystem::path& target, bool complete);

  const std::shared_ptr<const AppServices> services_;
  const std::shared_ptr<const Surface> surface_;
  struct Ongoing {
    std::shared_ptr<platform::Download> download;
    webhost::DownloadFiles files;
    double fraction = 0;
  };

  std::map<unsigned, Ongoing> ongoing_;
  unsigned next_ = 1;
  // The folders of the finished downloads, by the id of their notification.
  std::map<std::string, std::filesystem::path> finished_;
  std::optional<platform::ProgressIndicator> shownProgress_;
  // The question whether to quit during downloads is up: what takes it away, and the quit
  // that waits for its answer.
  bool askingToQuit_ = false;
  platform::Questions::Withdraw withdrawQuitQuestion_;
  std::function<void(bool proceed)> quitAfterQuestion_;
};

}  // namespace quendrix::app
