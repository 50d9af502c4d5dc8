/*
 * Holds the completion of each begun panel, so that a test decides when and how the panel ends. A
 * begin call appends an entry and returns at once; the answer methods take the completion out of
 * the entry at an index and run it on the calling thread. They leave the entry in its list, so
 * indices stay stable, and an empty completion marks it as answered.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/panels.h"
#include "tests/support/journal.h"

namespace quendrix::testing {

// Panels and page dialogs stay pending until the test answers them, or all are cancelled.
class FakePanels final : public platform::Panels {
 public:
  struct OpenPanel {
    // Not owned: the window must still exist when a test follows this pointer.
    platform::Window* window;
    platform::OpenPanelSettings settings;
    OpenPanelCompletion completion;
    bool answered = false;
  };

  struct SavePanel {
    platform::Window* window;
    platform::SavePanelSettings settings;
    SavePanelCompletion completion;
  };

  struct PageDialog {
    platform::Window* window;
    platform::PageDialogSettings settings;
    PageDialogCompletion completion;
  };

  explicit FakePanels(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}

  void beginOpenPanel(platform::Window& window, const platform::OpenPanelSettings& settings,
                      OpenPanelCompletion completion) override {
    openPanels.push_back({&window, settings, std::move(completion)});
    journal_->record("panels.beginOpenPanel");
  }

  void beginSavePanel(platform::Window& window, const platform::SavePanelSettings& settings,
                      SavePanelCompletion completion) override {
    savePanels.push_back({&window, settings, std::move(completion)});
    journal_->record("panels.beginSavePanel " + settings.suggestedName);
  }

  void beginPageDialog(platform::Window& window, const platform::PageDialogSettings& settings,
                       PageDialogCompletion completion) override {
    pageDialogs.push_back({&window, settings, std::move(completion)});
    journal_->record("panels.beginPageDialog " + settings.messageText);
  }

  void cancelAll() override {
    journal_->record("panels.cancelAll");
    // Goes by index and reads the size each round, because a completion may begin another panel
    // and so reallocate the vector. An open panel added during this loop is cancelled as well; one
    // begun later, by a save panel's completion, stays pending.
    for (std::size_t i = 0; i < openPanels.size(); ++i) {
      if (openPanels[i].completion) {
        answer(i, platform::ModalResponse::cancel);
      }
    }
    for (std::size_t i = 0; i < savePanels.size(); ++i) {
      if (savePanels[i].completion) {
        answerSave(i, platform::ModalResponse::cancel);
      }
    }
    for (std::size_t i = 0; i < pageDialogs.size(); ++i) {
      if (pageDialogs[i].completion) {
        // Dialogs get a default-made response where the panels get the cancel value.
        answerDialog(i, {});
      }
    }
  }

  // Ends the page's dialog the way the user would.
  void answerDialog(std::size_t index, const platform::PageDialogResponse& response) {
    // Emptied before the call, so that the completion already sees its dialog as answered in
    // openDialogs. The entry must still be pending, as a second answer would find nothing to call.
    auto completion = std::exchange(pageDialogs.at(index).completion, nullptr);
    completion(response);
  }

  // The dialogs not answered yet.
  std::size_t openDialogs() const {
    std::size_t open = 0;
    for (const auto& dialog : pageDialogs) {
      open += dialog.completion ? 1 : 0;
    }
    return open;
  }

  // Ends the panel the way the user would, on the calling thread (the main thread).
  void answer(std::size_t index, platform::ModalResponse response,
              std::vector<std::filesystem::path> chosen = {}) {
    auto& panel = openPanels.at(index);
    // The reference is used up before the completion runs, since that may begin another open panel
    // and move the entries.
    panel.answered = true;
    auto completion = std::exchange(panel.completion, nullptr);
    completion(response, std::move(chosen));
  }

  // Ends the save panel the way the user would.
  void answerSave(std::size_t index, platform::ModalResponse response,
                  std::optional<std::filesystem::path> chosen = std::nullopt) {
    auto completion = std::exchange(savePanels.at(index).completion, nullptr);
    completion(response, std::move(chosen));
  }

  std::vector<OpenPanel> openPanels;
  std::vector<SavePanel> savePanels;
  std::vector<PageDialog> pageDialogs;

 private:
  std::shared_ptr<Journal> journal_;
};

}  // namespace quendrix::testing
