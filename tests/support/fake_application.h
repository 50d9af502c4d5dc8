/*
 * Lets a test run code that expects a platform application and look at the outcome through public
 * fields. The lists hold the concrete fake types, so a test reaches their recording members
 * without a cast. The journal is shared, which lets its lines be ordered against those of other
 * fakes.
 */
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/application.h"
#include "tests/support/fake_web_view.h"
#include "tests/support/fake_window.h"
#include "tests/support/journal.h"

namespace quendrix::testing {

// An application without an event loop: it makes fake windows and web views and reports
// whatever running state the test sets.
class FakeApplication final : public platform::Application {
 public:
  explicit FakeApplication(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}

  void activateIgnoringOtherApps() override;
  // Answers from the field alone, so a test can flip it at any moment.
  bool isRunning() const override { return running; }
  void installMainMenu(std::span<const platform::Menu> menu) override;
  void setPageRunning(bool running) override;
  std::shared_ptr<platform::Window> createWindow(
      const platform::WindowDescription& description) override;
  std::shared_ptr<platform::WebView> createWebView(
      const platform::WebViewConfiguration& configuration,
      std::weak_ptr<platform::WebViewDelegate> delegate) override;
  void orderFrontStandardAboutPanel() override;
  void hide() override;
  void withdraw() override;
  void terminate() override;

  bool running = true;  // main thread only
  bool pageRunning = true;
  int activations = 0;
  int aboutPanels = 0;
  int hides = 0;
  int terminations = 0;
  int withdrawals = 0;
  std::vector<platform::Menu> menu;
  // Shared ownership: a window stays alive while it is listed, even after the code under test
  // drops it.
  std::vector<std::shared_ptr<FakeWindow>> windows;
  std::vector<std::shared_ptr<FakeWebView>> webViews;

 private:
  std::shared_ptr<Journal> journal_;
};

}  // namespace quendrix::testing
