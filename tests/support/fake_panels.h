#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/panels.h"
#include "tests/support/journal.h"

namespace quendrix::testing {

// Open panels stay pending until the test answers them; alerts are dismissed at once.
class FakePanels final : public platform::Panels {
 public:
  struct OpenPanel {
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

  void runAlert(const platform::AlertSettings& settings) override {
    alerts.push_back(settings);
    journal_->record("panels.runAlert " + settings.messageText);
  }

  void beginQuestion(platform::Window&, const platform::QuestionSettings& settings,
                     QuestionCompletion completion) override {
    questions.push_back({settings, std::move(completion)});
    journal_->record("panels.beginQuestion " + settings.messageText);
  }

  // Answers the question the way the user would.
  void answerQuestion(std::size_t index, std::optional<std::size_t> button) {
    auto completion = std::move(questions.at(index).completion);
    completion(button);
  }

  struct Question {
    platform::QuestionSettings settings;
    QuestionCompletion completion;
  };
  std::vector<Question> questions;

  // Ends the panel the way the user would, on the calling thread (the main thread).
  void answer(std::size_t index, platform::ModalResponse response,
              std::vector<std::filesystem::path> chosen = {}) {
    auto& panel = openPanels.at(index);
    panel.answered = true;
    auto completion = std::move(panel.completion);
    completion(response, std::move(chosen));
  }

  // Ends the save panel the way the user would.
  void answerSave(std::size_t index, platform::ModalResponse response,
                  std::optional<std::filesystem::path> chosen = std::nullopt) {
    auto completion = std::move(savePanels.at(index).completion);
    completion(response, std::move(chosen));
  }

  std::vector<OpenPanel> openPanels;
  std::vector<SavePanel> savePanels;
  std::vector<platform::AlertSettings> alerts;

 private:
  std::shared_ptr<Journal> journal_;
};

}  // namespace quendrix::testing
