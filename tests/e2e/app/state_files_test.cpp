// What stands at the place of a state file cannot hold the start: with a FIFO as the zoom or
// the frame file, or a link to one, or as the sandbox trial's answer that earlier versions
// kept, the window opens with its page, the log says once what was left alone, and the
// session's end ends the shell with status 0, the frame saved as a file.
// The folder of the interface-font file is the shell's own: a link there is not written
// through.

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <iostream>
#include <thread>

#include "tests/e2e/app/app_test.h"

namespace quendrix::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Clock = std::chrono::steady_clock;

long long millisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++found;
  }
  return found;
}

struct StatePlace {
  const char* file;
  bool link;     // a link to a FIFO elsewhere, else the FIFO itself
  bool runtime;  // in the runtime folder, else in the state folder
};

void PrintTo(const StatePlace& place, std::ostream* out) {
  *out << place.file << (place.link ? " as a link to a FIFO" : " as a FIFO");
}

class StateFileAsFifo : public AppTest, public ::testing::WithParamInterface<StatePlace> {};

TEST_P(StateFileAsFifo, TheWindowOpensAndTheSessionsEndEndsTheShell) {
  const fs::path folder =
      (GetParam().runtime ? session().runtimeFolder() : session().stateFolder()) / "quendrix";
  const fs::path file = folder / GetParam().file;
  fs::create_directories(folder);
  const fs::path fifo = GetParam().link ? root() / "fifo" : file;
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  if (GetParam().link) {
    fs::create_symlink(fifo, file);
  }

  const auto started = Clock::now();
  auto app = start();
  const auto window = waitForMainWindow(20s);
  const long long shown = millisecondsSince(started);
  const bool painted = window && waitForPageReady(1, 20s);
  std::cout << "[ figure ] " << GetParam().file << (GetParam().link ? " as a link to" : " as")
            << " a FIFO: window " << (window ? std::to_string(shown) + " ms" : "not shown")
            << ", page " << (painted ? "painted" : "not painted") << std::endl;
  EXPECT_TRUE(window) << "no window: " << app->process().errors();
  EXPECT_TRUE(painted) << "no page: " << journal().text();

  const auto shell = app->shell(0ms);
  ASSERT_TRUE(shell) << app->process().errors();
  const auto asked = Clock::now();
  const auto end = quit(*app);
  const long long took = millisecondsSince(asked);
  std::cout << "[ figure ] SIGTERM: "
            << (end ? (end->reason == runtime::TerminationReason::exit ? "status " : "signal ") +
                          std::to_string(end->status) + " after " + std::to_string(took) + " ms"
                    : "no end in 30 s")
            << std::endl;
  ASSERT_TRUE(end) << "SIGTERM did not end the shell";
  EXPECT_EQ(end->reason, runtime::TerminationReason::exit);
  EXPECT_EQ(end->status, 0);
  const std::string errors = app->process().errors();
  // A sandbox trial's answer of an earlier version is not read at all.
  EXPECT_EQ(count(errors, "quendrix: shell: the state file " + file.string()),
            GetParam().runtime ? 0u : 1u)
      << errors;
  if (std::string(GetParam().file) == "window-frames.ini") {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "the frame was not saved";
  }
}

INSTANTIATE_TEST_SUITE_P(Places, StateFileAsFifo,
                         ::testing::Values(StatePlace{"zoom.ini", false, false},
                                           StatePlace{"window-frames.ini", false, false},
                                           StatePlace{"window-frames.ini", true, false},
                                           StatePlace{"sandbox-trial", false, true}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                               '_');
                           return name + (info.param.link ? "_link" : "");
                         });

// The session's end ends a start at whatever stage it has reached, with FIFOs at every place a
// state file was ever read from.
class StartStages : public AppTest {};

TEST_F(StartStages, TheSessionsEndEndsTheShellAtEveryStage) {
  for (const fs::path& folder :
       {session().stateFolder() / "quendrix", session().runtimeFolder() / "quendrix"}) {
    fs::create_directories(folder);
  }
  for (const fs::path& fifo : {session().stateFolder() / "quendrix" / "zoom.ini",
                               session().stateFolder() / "quendrix" / "window-frames.ini",
                               session().runtimeFolder() / "quendrix" / "sandbox-trial"}) {
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  }
  for (const auto delay : {0ms, 20ms, 60ms, 150ms, 400ms, 1000ms}) {
    SCOPED_TRACE("SIGTERM " + std::to_string(delay.count()) + " ms after the shell ran");
    auto app = start();
    const auto shell = app->shell();
    ASSERT_TRUE(shell) << app->process().errors();
    std::this_thread::sleep_for(delay);
    const auto asked = Clock::now();
    ::kill(*shell, SIGTERM);
    const auto end = app->waitForEnd(10s);
    std::cout << "[ figure ] SIGTERM " << delay.count() << " ms in: "
              << (end ? (end->reason == runtime::TerminationReason::exit ? "status " : "signal ") +
                            std::to_string(end->status) + " after " +
                            std::to_string(millisecondsSince(asked)) + " ms"
                      : "no end in 10 s")
              << std::endl;
    ASSERT_TRUE(end) << "SIGTERM did not end the shell";
    // Before the session's signal sources are in place the signal's own action ends it (the
    // wrapper that ran it passes that on as 128 + 15).
    EXPECT_TRUE(end->reason == runtime::TerminationReason::exit
                    ? end->status == 0 || end->status == 128 + SIGTERM
                    : end->status == SIGTERM)
        << static_cast<int>(end->reason) << " " << end->status << app->process().errors();
  }
}

class FontFolder : public AppTest {};

TEST_F(FontFolder, ALinkInThePlaceOfTheShellsFolderIsNotWrittenThrough) {
  const fs::path elsewhere = root() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(session().runtimeFolder() / "quendrix");
  fs::create_directory_symlink(elsewhere, session().runtimeFolder() / "quendrix" / "fontconfig");

  auto app = start();
  ASSERT_TRUE(waitForMainWindow()) << app->process().errors();
  ASSERT_TRUE(waitForPageReady()) << journal().text() << app->process().errors();
  EXPECT_FALSE(fs::exists(elsewhere / "fonts.conf")) << "the file was written through the link";
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_TRUE(fs::is_symlink(session().runtimeFolder() / "quendrix" / "fontconfig"));
  const auto end = quit(*app);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
  const std::string errors = app->process().errors();
  EXPECT_EQ(count(errors, "quendrix: shell: the pages go without the interface font: refused " +
                              (session().runtimeFolder() / "quendrix" / "fontconfig").string()),
            1u)
      << errors;
}

// Without a link, the folders are made the shell's own and the file is there.
TEST_F(FontFolder, TheFoldersAreMadeTheShellsOwn) {
  auto app = start();
  ASSERT_TRUE(waitForMainWindow()) << app->process().errors();
  const fs::path folder = session().runtimeFolder() / "quendrix" / "fontconfig";
  ASSERT_TRUE(fs::is_regular_file(folder / "fonts.conf")) << app->process().errors();
  for (const fs::path& made : {folder.parent_path(), folder}) {
    struct stat status {};
    ASSERT_EQ(::lstat(made.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode)) << made;
    EXPECT_EQ(status.st_mode & 07777, 0700u) << made;
  }
  const auto end = quit(*app);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
}

}  // namespace
}  // namespace quendrix::e2e
