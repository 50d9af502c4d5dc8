#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "tests/e2e/app/fixture_page_test.h"

namespace quendrix::e2e {

// The app with the fixture engine and a notification server of its own on the session's bus
// (fake_notification_server.py), which records what it is asked to show.
class NotificationTest : public FixturePageTest {
 protected:
  void SetUp() override {
    FixturePageTest::SetUp();
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    serverLog_ = root() / "notifications.log";
    server_ = std::make_unique<ChildProcess>(
        "/usr/bin/python3",
        std::vector<std::string>{fs::path(QUENDRIX_E2E_DIR) / "fake_notification_server.py",
                                 serverLog_.string()},
        session().environment());
    ASSERT_TRUE(server().waitFor("ready", 1, 20s)) << server_->errors();
  }
  void TearDown() override {
    FixturePageTest::TearDown();
    server_.reset();
  }
  PageLog server() const { return PageLog(serverLog_); }
  // The server's first line that begins with `start`, once it has come.
  std::optional<std::string> serverLine(const std::string& start) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const std::string& line : server().lines()) {
        if (line.starts_with(start)) {
          return line;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }
  void click(const std::string& number) { std::ofstream(serverLog_.string() + ".click") << number; }

 private:
  std::filesystem::path serverLog_;
  std::unique_ptr<ChildProcess> server_;
};

}  // namespace quendrix::e2e
