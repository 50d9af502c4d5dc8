#include "tests/e2e/app/demo_app_test.h"

#include <signal.h>

#include <fstream>
#include <sstream>

namespace quendrix::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void DemoAppTest::SetUp() {
  AppTest::SetUp();
  // A skip or fatal failure in the base only returns to here, so without this check the app would
  // still be started.
  if (IsSkipped() || HasFatalFailure()) {
    return;
  }
  registerBrowser();
  app = start();
  const auto mapped = waitForMainWindow();
  ASSERT_TRUE(mapped) << "no window; shell errors: " << app->process().errors();
  window = *mapped;
  ASSERT_TRUE(waitForPageReady()) << "the page was not painted; journal:\n" << journal().text();
  page = std::make_unique<DemoPage>(keyboard(), window.id);
  page->loaded();
}

void DemoAppTest::TearDown() {
  // A test that checks the end itself resets `app`, which passes over the signal and the demand
  // for empty error output.
  if (app) {
    if (const auto shell = app->shell(0ms)) {
      ::kill(*shell, SIGTERM);
      const auto end = app->waitForEnd(30s);
      EXPECT_TRUE(end) << "the shell did not quit on SIGTERM";
      if (end) {
        EXPECT_EQ(end->reason, runtime::TerminationReason::exit);
        EXPECT_EQ(end->status, 0);
      }
      EXPECT_EQ(app->process().errors(), "") << "the shell wrote to its standard error";
    }
    app.reset();
  }
  AppTest::TearDown();
}

void DemoAppTest::registerBrowser() {
  const fs::path script = root() / "browser";
  {
    // The block closes the stream, so the script is fully written before it becomes executable.
    std::ofstream out(script);
    out << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (root() / "opened.txt").string() << "'\n";
  }
  fs::permissions(script, fs::perms::owner_all);
  const fs::path applications = session().dataFolder() / "applications";
  fs::create_directories(applications);
  std::ofstream(applications / "quendrix-e2e-browser.desktop")
      << "[Desktop Entry]\nType=Application\nName=Stand-in browser\nExec=" << script.string()
      << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n";
  std::ofstream(session().configFolder() / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/http=quendrix-e2e-browser.desktop\n"
      << "x-scheme-handler/https=quendrix-e2e-browser.desktop\n";
}

std::string DemoAppTest::opened() const {
  // Before the first address there is no file, and the result is an empty string.
  std::ifstream in(root() / "opened.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool DemoAppTest::waitForOpened(const std::string& url, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (opened().find(url + "\n") == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

}  // namespace quendrix::e2e
