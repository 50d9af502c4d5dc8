/*
 * Holds a whole AppDelegate set-up in one object that a test can build, launch and inspect.
 * Construction makes the fakes first and the delegate last, but does not launch it: a test can
 * still adjust the fakes before it calls launch(). After that the test acts through the delegate
 * or the fakes and reads the results from their public fields or from the journal.
 */
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "tests/support/fake_application.h"
#include "tests/support/fake_frame_store.h"
#include "tests/support/fake_http_session.h"
#include "tests/support/fake_notifier.h"
#include "tests/support/fake_panels.h"
#include "tests/support/fake_shell_log.h"
#include "tests/support/fake_system_appearance.h"
#include "tests/support/fake_workspace.h"
#include "tests/support/fake_zoom_store.h"
#include "tests/support/journal.h"
#include "tests/support/manual_main_queue.h"
#include "tests/support/memory_keychain_store.h"

namespace quendrix::testing {

// An AppDelegate on fakes that share one journal, with a main queue the test drains.
struct AppDelegateHarness {
  explicit AppDelegateHarness(std::optional<std::filesystem::path> resources = std::nullopt,
                              std::optional<std::filesystem::path> downloads = std::nullopt,
                              bool gpuRenderNode = true);

  // applicationWillFinishLaunching and applicationDidFinishLaunching, as the application calls
  // them.
  void launch() {
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching();
  }

  // Refers to the first window created; at(0) throws while there is none, so a test that calls
  // this too early fails at once.
  FakeWindow& window() const { return *application->windows.at(0); }
  FakeWebView& webView() const { return *application->webViews.at(0); }
  // The messages of the status pages loaded so far, in order, recovered from their HTML.
  std::vector<std::string> statusMessages() const;

  // Has to stay the first member: members are initialised in declaration order, and the fakes
  // below take this pointer in their own initialisers.
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>(journal);
  std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>();
  std::shared_ptr<FakePanels> panels = std::make_shared<FakePanels>(journal);
  std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>(journal);
  std::shared_ptr<FakeHttpSession> http = std::make_shared<FakeHttpSession>(journal);
  // This fake and the ones after it are not given the journal, so a test looks at the objects
  // themselves for what happened to them.
  std::shared_ptr<FakeSystemAppearance> systemAppearance = std::make_shared<FakeSystemAppearance>();
  std::shared_ptr<MemoryKeychainStore> keychainStore = std::make_shared<MemoryKeychainStore>();
  std::shared_ptr<FakeFrameStore> frameStore = std::make_shared<FakeFrameStore>();
  std::shared_ptr<FakeZoomStore> zoomStore = std::make_shared<FakeZoomStore>();
  std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
  std::shared_ptr<FakeQuestions> questions = std::make_shared<FakeQuestions>();
  std::shared_ptr<FakeShellLog> log = std::make_shared<FakeShellLog>();
  // What the delegate's clock reads; the test moves it.
  std::shared_ptr<std::chrono::steady_clock::time_point> clock =
      std::make_shared<std::chrono::steady_clock::time_point>();
  // Set in the constructor's body, once the fakes exist. As the last member it is also released
  // first, while the harness still holds the fakes.
  std::shared_ptr<app::AppDelegate> delegate;
};

}  // namespace quendrix::testing
