/*
 * Keeps in memory what a caller sets, writes and shares, with the results in environment, files
 * and shared, and a line for each such action in steps, so that a test can check both the outcome
 * and the order.
 */
#pragma once

#include <map>

#include "platform/linux/web_processes.h"

namespace quendrix::app {

// Records what the logic sets up for the web processes; each answer is what the test gave it.
class FakeWebProcessSetup final : public platform::WebProcessSetup {
 public:
  std::filesystem::path runtimeFolder() override { return runtime; }
  void setEnvironment(const std::vector<platform::EnvironmentSetting>& settings) override {
    for (const auto& setting : settings) {
      // A name set twice keeps its last value here, while steps gets a line each time.
      environment[setting.name] = setting.value;
      steps.push_back("set " + setting.name);
    }
  }
  std::optional<std::string> interfaceFontFamily() override { return family; }
  std::optional<std::filesystem::path> fontConfiguration() override { return configuration; }
  std::optional<std::string> replaceFile(const std::filesystem::path& file,
                                         const std::string& text) override {
    // The step is noted before writable is looked at, so a refused write shows in steps but leaves
    // files unchanged.
    steps.push_back("write " + file.string());
    if (!writable) {
      return "refused " + file.parent_path().string();
    }
    files[file] = text;
    return std::nullopt;
  }
  void shareWithWebProcesses(const std::filesystem::path& folder) override {
    steps.push_back("share " + folder.string());
    shared.push_back(folder);
  }

  std::filesystem::path runtime = "/run/user/1000";
  std::optional<std::string> family;
  std::optional<std::filesystem::path> configuration;
  bool writable = true;
  std::map<std::string, std::string> environment;
  std::map<std::filesystem::path, std::string> files;
  std::vector<std::filesystem::path> shared;
  std::vector<std::string> steps;
};

}  // namespace quendrix::app
