#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/web_view.h"
#include "tests/support/journal.h"

namespace quendrix::testing {

// A web view that loads nothing and runs no script; it records what it was asked to do.
class FakeWebView final : public platform::WebView {
 public:
  FakeWebView(std::shared_ptr<Journal> journal, platform::WebViewConfiguration configuration,
              std::weak_ptr<platform::WebViewDelegate> delegate)
      : configuration(std::move(configuration)),
        delegate(std::move(delegate)),
        journal_(std::move(journal)) {}

  void setDrawsBackground(bool draws) override;
  void setBackgroundColor(const platform::Color& color) override;
  void loadHTMLString(const std::string& html) override;
  void load(const platform::UrlRequest& request) override;
  void evaluateJavaScript(const std::string& script) override;
  void reload() override;
  std::optional<std::string> url() const override { return pageURL; }
  void executeEditingCommand(platform::EditingCommand command) override;
  void setZoom(double factor) override;
  std::optional<std::string> title() const override { return pageTitle; }
  void print(const std::string& fileName) override;
  void terminateWebProcess() override;
  void showInspector() override;
  void askForAnswer(std::function<void()> answered) override {
    pendingAnswers.push_back(std::move(answered));
  }
  void tryClose() override;
  // Each find call as a line: "find text", "next", "previous", "finish".
  void findText(const std::string& text) override { finds.push_back("find " + text); }
  void findNext() override { finds.push_back("next"); }
  void findPrevious() override { finds.push_back("previous"); }
  void finishFind() override { finds.push_back("finish"); }
  void setFindCountObserver(std::function<void(unsigned)> observer) override {
    findCountObserver = std::move(observer);
  }
  void close(std::chrono::milliseconds limit, std::function<void()> closed) override;

  const platform::WebViewConfiguration configuration;
  const std::weak_ptr<platform::WebViewDelegate> delegate;
  std::optional<bool> drawsBackground;
  std::optional<platform::Color> backgroundColor;
  std::vector<std::string> htmlLoads;
  std::vector<platform::UrlRequest> requestLoads;
  std::vector<std::string> scripts;
  int reloads = 0;
  std::optional<std::string> pageURL;  // what url() reports: the test sets it
  std::optional<std::string> pageTitle;
  int terminations = 0;
  // The asks for an answer not answered yet: the test runs them to say the process answered.
  std::vector<std::function<void()>> pendingAnswers;
  int closeRequests = 0;
  // The close in progress: the test runs it to say the page has closed.
  std::function<void()> pendingClose;
  std::optional<std::chrono::milliseconds> closeLimit;
  std::vector<platform::EditingCommand> editingCommands;
  std::vector<double> zooms;
  int prints = 0;
  std::vector<std::string> printFileNames;
  std::vector<std::string> finds;
  std::function<void(unsigned)> findCountObserver;

 private:
  std::shared_ptr<Journal> journal_;
};

}  // namespace quendrix::testing
