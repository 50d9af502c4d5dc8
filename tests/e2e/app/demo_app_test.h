#pragma once

#include <memory>

#include "tests/e2e/app/app_test.h"
#include "tests/e2e/app/demo_page.h"

namespace quendrix::e2e {

// The app with the demo engine, its page painted in the window. A stand-in browser is the
// session's default for web addresses; it notes each address it is given in opened.txt.
class DemoAppTest : public AppTest {
 protected:
  void SetUp() override;
  // Quits the app the way the session's end does, and expects a clean, silent end.
  void TearDown() override;

  // The addresses handed to the stand-in browser so far, one a line.
  std::string opened() const;
  // Waits until the stand-in browser has been given this address.
  bool waitForOpened(const std::string& url, std::chrono::milliseconds limit);

  std::unique_ptr<RunningApp> app;
  TopWindow window;
  std::unique_ptr<DemoPage> page;

 private:
  void registerBrowser();
};

}  // namespace quendrix::e2e
