#pragma once

#include <filesystem>
#include <memory>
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

  explicit FakePanels(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}

  void beginOpenPanel(platform::Window& window, const platform::OpenPanelSettings& settings,
                      OpenPanelCompletion completion) override {
    openPanels.push_back({&window, settings, std::move(completion)});
    journal_->record("panels.beginOpenPanel");
  }

  void runAlert(const platform::AlertSettings& settings) override {
    alerts.push_back(settings);
    journal_->record("panels.runAlert " + settings.messageText);
  }

  // Ends the panel the way the user would, on the calling thread (the main thread).
  void answer(std::size_t index, platform::ModalResponse response,
              std::vector<std::filesystem::path> chosen = {}) {
    auto& panel = openPanels.at(index);
    panel.answered = true;
    auto completion = std::move(panel.completion);
    completion(response, std::move(chosen));
  }

  std::vector<OpenPanel> openPanels;
  std::vector<platform::AlertSettings> alerts;

 private:
  std::shared_ptr<Journal> journal_;
};

}  // namespace quendrix::testing
