#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"
#include "tests/support/journal.h"

namespace quendrix::testing {

// A window that records what is done to it, and shows whatever frame and monitors the test
// gives it.
class FakeWindow final : public platform::Window {
 public:
  FakeWindow(std::shared_ptr<Journal> journal, platform::WindowDescription description)
      : description(std::move(description)), journal_(std::move(journal)) {}

  std::string desktopTheme() const override { return desktop; }
  void setAppearance(platform::Appearance value, std::string_view theme) override;
  void setBackgroundColor(const platform::Color& color) override;
  void setContentView(platform::WebView& view) override;
  void center() override;
  void makeKeyAndOrderFront() override;
  void miniaturize() override;
  void setFullScreen(bool fullScreen) override;
  void performClose() override;
  void setCloseRequestHandler(std::function<bool()> handler) override {
    closeRequestHandler = std::move(handler);
  }

  std::optional<platform::FrameReading> currentFrame() const override { return shown; }
  bool positionsKnown() const override { return knowsPositions; }
  std::vector<platform::Monitor> monitors() const override { return screens; }
  void applyFrame(const platform::WindowFrame& frame) override;
  void setFrameObserver(FrameObserver observer) override;
  void showProgress(const std::optional<platform::ProgressIndicator>& indicator) override {
    progress.push_back(indicator);
  }
  void setFindBarHandlers(platform::FindBarHandlers handlers) override {
    findBarHandlers = std::move(handlers);
  }
  void showFindBar() override {
    journal_->record("window.showFindBar");
    findBarShown = true;
  }
  void hideFindBar() override { findBarShown = false; }
  void setFindBarStatus(const std::string& text) override { findBarStatus = text; }

  // What the windowing system would report: a frame change or the close of the window.
  void report(platform::FrameEvent event);

  const platform::WindowDescription description;
  std::string desktop;  // the theme the desktop names
  std::optional<platform::Appearance> appearance;
  std::optional<platform::Color> backgroundColor;
  platform::WebView* contentView = nullptr;
  int timesMadeKey = 0;
  int miniaturizations = 0;
  int closes = 0;
  std::function<bool()> closeRequestHandler;
  bool closed = false;  // a close request was let through

  std::optional<platform::FrameReading> shown;  // nothing: not on screen
  bool knowsPositions = true;
  std::vector<platform::Monitor> screens{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
  std::vector<platform::WindowFrame> appliedFrames;
  std::vector<std::optional<platform::ProgressIndicator>> progress;
  FrameObserver frameObserver;
  platform::FindBarHandlers findBarHandlers;
  bool findBarShown = false;
  std::string findBarStatus;

 private:
  std::shared_ptr<Journal> journal_;
};

std::string describe(platform::Appearance appearance);
std::string describe(const platform::Color& color);
// "900x600+40+30 maximized", without the position when it has none.
std::string describe(const platform::WindowFrame& frame);

}  // namespace quendrix::testing
