/*
 * Drives the app through plain files in the fixture engine's folder: the page to serve is written
 * to one, and what the page reports is read back from log.txt. layOut comes first because it sets
 * the folder that launch, log and files build on. launch then fills in the app and window that the
 * later helpers use, and TearDown ends whatever is still running.
 */
#include "tests/e2e/app/fixture_page_test.h"

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

namespace quendrix::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string PageLog::text() const {
  std::ifstream in(file_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> PageLog::lines() const {
  std::vector<std::string> found;
  std::istringstream in(text());
  for (std::string line; std::getline(in, line);) {
    found.push_back(line);
  }
  return found;
}

// Compares whole lines, so "ready" does not count a line such as "ready 1100 720".
std::size_t PageLog::count(const std::string& line) const {
  const auto all = lines();
  return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
}

bool PageLog::waitFor(const std::string& line, std::size_t times,
                      std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Each pass reads the log afresh and counts from its start, so a second "beforeunload" is
  // awaited with `times` 2. The count comes before the deadline check, so even a zero limit looks
  // once.
  while (count(line) < times) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

void FixturePageTest::layOut(const std::string& page, const std::vector<std::string>& words) {
  useFixtureEngine();
  ASSERT_EQ(installation().problem(), std::nullopt);
  engine_ = installation().engine();
  fs::create_directories(files());
  std::ofstream out(engine_ / "page");
  // One line holds it all: page "storage" with the word "pagehide" gives "storage pagehide".
  out << page;
  for (const std::string& word : words) {
    out << " " << word;
  }
  out << "\n";
}

void FixturePageTest::launch(const std::string& ready) {
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // app starts.
  std::ofstream(engine_ / "release") << "go\n";
  app = start();
  const auto mapped = waitForMainWindow();
  ASSERT_TRUE(mapped) << "no window; shell errors: " << app->process().errors();
  window = *mapped;
  ASSERT_TRUE(log().waitFor(ready, 1, 60s)) << "the page was not painted:\n" << log().text();
  ASSERT_TRUE(keyboard().focus(window.id));
}

void FixturePageTest::expectCleanEnd(std::chrono::milliseconds limit) {
  const auto end = app->waitForEnd(limit);
  // Returns here when the wait ran out, as `end` is then empty and must not be dereferenced.
  ASSERT_TRUE(end) << "the shell did not end";
  EXPECT_EQ(end->reason, runtime::TerminationReason::exit);
  EXPECT_EQ(end->status, 0);
  EXPECT_EQ(app->process().errors(), "") << "the shell wrote to its standard error";
}

std::optional<int> FixturePageTest::contextMenuHeightAt(int x, int y, const std::string& name) {
  // xdotool takes screen coordinates here: with the frame at 50, 40, the point 100, 200 is clicked
  // at 150, 240.
  const ToolRun click = runTool("xdotool",
                                {"mousemove", std::to_string(window.frame.x + x),
                                 std::to_string(window.frame.y + y), "click", "3"},
                                session().environment());
  EXPECT_EQ(click.exitStatus, 0) << click.errors;
  std::optional<int> height;
  // A hundred tries 100 ms apart make about 10 s. The pause also follows the try that finds the
  // menu, before the screen is kept.
  for (int attempt = 0; attempt < 100 && !height; ++attempt) {
    for (const TopWindow& shown : screen().windows()) {
      // GTK 4's menu is a popover, on a surface of its own typed as a menu.
      if (shown.type ==
          (std::string_view(QUENDRIX_E2E_TOOLKIT) == "gtk4" ? "menu" : "popup_menu")) {
        height = shown.frame.height;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  settle(name);
  EXPECT_TRUE(keyboard().press("Escape"));
  return height;
}

void FixturePageTest::TearDown() {
  // A test that has already seen the app end skips this, so the end is not expected twice.
  if (app && app->process().running()) {
    if (const auto shell = app->shell(0ms)) {
      ::kill(*shell, SIGTERM);
      expectCleanEnd(30s);
    }
  }
  app.reset();
  AppTest::TearDown();
}

}  // namespace quendrix::e2e
