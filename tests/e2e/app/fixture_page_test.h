#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/app/app_test.h"

namespace quendrix::e2e {

// What the fixture engine's page reported, one line each, in the order it came.
class PageLog {
 public:
  explicit PageLog(std::filesystem::path file) : file_(std::move(file)) {}

  std::string text() const;
  std::vector<std::string> lines() const;
  std::size_t count(const std::string& line) const;
  // Waits until `line` has come `times` times in all.
  bool waitFor(const std::string& line, std::size_t times = 1,
               std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

 private:
  std::filesystem::path file_;
};

// The app with the fixture engine serving one page of its pages folder, painted in the
// window, which has the input focus.
class FixturePageTest : public AppTest {
 protected:
  // Quits the app the way the session's end does, unless it has ended already, and expects a
  // clean, silent end.
  void TearDown() override;

  // Lays out the fixture engine with the page and its words.
  void layOut(const std::string& page, const std::vector<std::string>& words = {});
  // Starts the app and waits until the page has reported `ready` (its line once it has been
  // painted), then gives the window the input focus.
  void launch(const std::string& ready = "ready");
  void startWithPage(const std::string& page, const std::vector<std::string>& words = {},
                     const std::string& ready = "ready") {
    layOut(page, words);
    launch(ready);
  }
  // The fixture engine's folder, and in it the served files of /download/.
  const std::filesystem::path& engine() const { return engine_; }
  std::filesystem::path files() const { return engine_ / "files"; }
  PageLog log() const { return PageLog(engine_ / "log.txt"); }
  // Expects the app's end within `limit`, with status 0 and nothing on its standard error.
  void expectCleanEnd(std::chrono::milliseconds limit);
  // Right-clicks the page `x` and `y` from the window's corner and returns the height of the
  // context menu once it shows (nothing within 10 s); the screen is kept as `name`, then Escape
  // closes the menu.
  std::optional<int> contextMenuHeightAt(int x, int y, const std::string& name);

  std::unique_ptr<RunningApp> app;
  TopWindow window;

 private:
  std::filesystem::path engine_;
};

}  // namespace quendrix::e2e
