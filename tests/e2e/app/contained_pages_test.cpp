// A page reaches the desktop only through what the user asked for, and only the engine's own
// page talks to the shell, however much it posts.

#include <signal.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/app/file_drop.h"
#include "tests/e2e/app/fixture_page_test.h"
#include "tests/support/poll.h"

namespace quendrix::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::pollUntil;

class ContainedPages : public FixturePageTest {
 protected:
  // A stand-in program is the session's default for every scheme and file a page could name;
  // it notes each address it is given in opened.txt.
  void registerRecorder() {
    const fs::path script = root() / "recorder";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '"
                          << (root() / "opened.txt").string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    const std::vector<std::string> types{"x-scheme-handler/http",
                                         "x-scheme-handler/https",
                                         "x-scheme-handler/mailto",
                                         "x-scheme-handler/smb",
                                         "x-scheme-handler/ssh",
                                         "x-scheme-handler/apt",
                                         "x-scheme-handler/data",
                                         "x-scheme-handler/javascript",
                                         "x-scheme-handler/blob",
                                         "x-scheme-handler/view-source",
                                         "x-scheme-handler/quendrix",
                                         "text/plain",
                                         "inode/directory"};
    const fs::path applications = session().dataFolder() / "applications";
    fs::create_directories(applications);
    std::ofstream entry(applications / "quendrix-e2e-recorder.desktop");
    entry << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << script.string()
          << " %u\nNoDisplay=true\nMimeType=";
    std::ofstream defaults(session().configFolder() / "mimeapps.list");
    defaults << "[Default Applications]\n";
    for (const std::string& type : types) {
      entry << type << ";";
      defaults << type << "=quendrix-e2e-recorder.desktop\n";
    }
    entry << "\n";
  }
  std::vector<std::string> opened() const {
    std::ifstream in(root() / "opened.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }
  // Presses the page's key and waits until the page has seen it, and a moment more.
  void press(const std::string& key) {
    const std::size_t before = log().count("key " + key);
    ASSERT_TRUE(keyboard().focus(window.id));
    ASSERT_TRUE(keyboard().press(key));
    ASSERT_TRUE(log().waitFor("key " + key, before + 1, 10s)) << log().text();
    std::this_thread::sleep_for(1500ms);
  }
  void expectPageStayed() {
    const std::size_t before = log().count("here");
    press("s");
    EXPECT_EQ(log().count("here"), before + 1) << log().text();
    EXPECT_EQ(log().count("ready"), 1u) << "the page was left or replaced:\n" << log().text();
  }
  bool waitForDialogs(std::size_t count, std::chrono::milliseconds limit = 30s) {
    return pollUntil([&] { return windowsOfType("dialog").size() == count; }, limit);
  }
};

TEST_F(ContainedPages, OnlyWhatTheUserClickedReachesTheDesktopOnceAndThePageStays) {
  layOut("outside");
  registerRecorder();
  launch();
  // Twenty frames of another host and two hundred windows as the page loads: nothing.
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(opened(), std::vector<std::string>{});

  std::string port;
  std::ifstream(engine() / "port") >> port;
  const std::string origin = "http://127.0.0.1:" + port;
  struct Case {
    std::string key;
    std::vector<std::string> handedOff;
  };
  const std::vector<Case> cases{
      {"h", {"https://example.com/clicked"}},
      {"m", {"mailto:someone@example.com"}},
      {"f", {}},
      {"n", {}},
      {"x", {}},
      {"p", {}},
      {"d", {}},
      {"j", {}},
      {"b", {}},
      {"v", {}},
      // Two hundred windows on one key: one of them.
      {"w", {"https://example.com/window-0"}},
      // Windows of the engine's own pages, the access token kept out.
      {"e", {origin + "/help"}},
      {"o", {origin + "/opened"}},
      {"t", {origin + "/"}},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    press(c.key);
    expected.insert(expected.end(), c.handedOff.begin(), c.handedOff.end());
    EXPECT_EQ(opened(), expected);
  }
  std::cout << "[ figure ] hand-offs to the desktop: " << opened().size() << " (for 14 clicks, "
            << "220 unasked windows and 20 outside frames)\n";

  // The application's own link changes the page's view and the page stays.
  press("q");
  EXPECT_TRUE(log().waitFor("go alerts", 1, 10s)) << log().text();
  EXPECT_EQ(opened(), expected);
  expectPageStayed();
}

TEST_F(ContainedPages, ADropZoneGetsTheDroppedFileAndADropElsewhereNeverReplacesThePage) {
  startWithPage("drop");
  const fs::path note = root() / "note.txt";
  std::ofstream(note) << "hello from the file\n";
  // Opened as a page, this one would ask for the light look and report that it was loaded.
  const fs::path dropped = root() / "dropped.html";
  std::ofstream(dropped) << "<script>window.webkit.messageHandlers.quendrix.postMessage("
                            "'theme:light')</script>dropped\n";
  const Rect page = pageArea(window);
  const int middle = page.y + page.height / 2;

  // Onto the zone, the left half: the page gets the file, with its name and content.
  const DropOutcome onZone = dropFile(session().display(), window.id, page.x + page.width / 4,
                                      middle, "file://" + note.string());
  ASSERT_TRUE(onZone.aware) << "the window takes no drops";
  EXPECT_TRUE(onZone.accepted && onZone.finished) << "the zone did not take the drop";
  EXPECT_TRUE(log().waitFor("dropped note.txt hello from the file", 1, 10s)) << log().text();
  std::cout << "[ figure ] the drop zone got: "
            << (log().lines().size() > 1 ? log().lines().back() : "") << "\n";
  // A file past what one drop brings is left out of it.
  const fs::path big = root() / "big.bin";
  std::ofstream(big).close();
  fs::resize_file(big, 65 * 1024 * 1024);
  dropFile(session().display(), window.id, page.x + page.width / 4, middle,
           "file://" + big.string());
  EXPECT_TRUE(log().waitFor("dropped nothing", 1, 10s)) << log().text();

  // Onto the half that takes no drops: nothing replaces the page.
  const DropOutcome elsewhere =
      dropFile(session().display(), window.id, page.x + page.width * 3 / 4,
               page.y + page.height * 3 / 4, "file://" + dropped.string());
  std::cout << "[ note ] the drop elsewhere was " << (elsewhere.accepted ? "" : "not ")
            << "accepted and " << (elsewhere.finished ? "" : "not ") << "finished\n";
  std::this_thread::sleep_for(2s);
  const std::size_t before = log().count("here");
  ASSERT_TRUE(keyboard().focus(window.id));
  ASSERT_TRUE(keyboard().press("s"));
  EXPECT_TRUE(log().waitFor("here", before + 1, 10s)) << "the page is gone:\n" << log().text();
  EXPECT_EQ(log().count("left"), 0u) << "the page was left:\n" << log().text();
  EXPECT_EQ(log().count("ready"), 1u) << log().text();
}

TEST_F(ContainedPages, ThePagesOwnDragNamesNoFileToIt) {
  const fs::path secret = root() / "secret.txt";
  std::ofstream(secret) << "not the page's to read\n";
  // The page's element carries the file's address; the user drags it onto the drop zone.
  startWithPage("drop", {"file://" + secret.string()});
  const Rect page = pageArea(window);
  const auto pointer = [&](const std::vector<std::string>& arguments) {
    const ToolRun run = runTool("xdotool", arguments, session().environment());
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
  };
  const int fromX = page.x + page.width * 3 / 4;
  const int fromY = page.y + 100;
  pointer({"mousemove", std::to_string(fromX), std::to_string(fromY)});
  std::this_thread::sleep_for(300ms);
  pointer({"mousedown", "1"});
  for (int step = 1; step <= 20; ++step) {
    std::this_thread::sleep_for(50ms);
    pointer({"mousemove", std::to_string(fromX - step * page.width / 40),
             std::to_string(fromY + step * 10)});
  }
  std::this_thread::sleep_for(300ms);
  pointer({"mouseup", "1"});
  ASSERT_TRUE(log().waitFor("dragging", 1, 10s)) << "no drag began:\n" << log().text();
  ASSERT_TRUE(log().waitFor("dropped nothing", 1, 10s)) << log().text();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(log().count("dropped secret.txt not the page's to read"), 0u) << log().text();
  if (std::string(QUENDRIX_E2E_TOOLKIT) == "gtk4") {
    // WebKitGTK 6.0 finishes a drop that starts in its own view with every action the drag
    // allowed, which GDK refuses with a critical line: the one line the shell may write here.
    const auto shell = app->shell(0ms);
    ASSERT_TRUE(shell);
    ::kill(*shell, SIGTERM);
    const auto end = app->waitForEnd(30s);
    ASSERT_TRUE(end) << "the shell did not end";
    EXPECT_EQ(end->reason, runtime::TerminationReason::exit);
    EXPECT_EQ(end->status, 0);
    std::istringstream errors(app->process().errors());
    for (std::string line; std::getline(errors, line);) {
      EXPECT_TRUE(line.empty() ||
                  line.find("gdk_drop_finish: assertion 'gdk_drag_action_is_unique (action)' "
                            "failed") != std::string::npos)
          << line;
    }
    app.reset();
  }
}

TEST_F(ContainedPages, AFrameOfAnotherPortGetsNoPanel) {
  startWithPage("messages", {"other"});
  ASSERT_TRUE(log().waitFor("other posted false", 1, 30s)) << log().text();
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(windowsOfType("dialog").empty()) << "a panel opened for another port's frame";
}

TEST_F(ContainedPages, FolderRequestsOpenOnePanelAtATime) {
  startWithPage("messages");
  ASSERT_TRUE(keyboard().press("p"));
  ASSERT_TRUE(log().waitFor("posted folders", 1, 10s)) << log().text();
  ASSERT_TRUE(waitForDialogs(1)) << "no panel";
  std::this_thread::sleep_for(1s);
  const auto dialogs = windowsOfType("dialog");
  ASSERT_EQ(dialogs.size(), 1u);
  settle("one-panel");
  ASSERT_TRUE(keyboard().focus(dialogs.front().id));
  ASSERT_TRUE(keyboard().press("Escape"));
  ASSERT_TRUE(waitForDialogs(0));
  // The requests made while it was open are gone, not waiting.
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(windowsOfType("dialog").empty());
}

TEST_F(ContainedPages, QuitActsAtOnceUnderAFloodOfThemeMessages) {
  startWithPage("messages");
  ASSERT_TRUE(keyboard().press("t"));
  std::this_thread::sleep_for(1500ms);  // well into the flood
  ASSERT_TRUE(keyboard().focus(window.id));
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(keyboard().press("ctrl+q"));
  // Uncoalesced, the flood held a quit up for over ten seconds; the bound leaves room for a
  // loaded machine and a sanitized build, and the figure tells the real time.
  expectCleanEnd(5s);
  std::cout << "[ figure ] Ctrl+Q to the end under the theme flood: "
            << std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - asked)
                   .count()
            << " ms\n";
}

}  // namespace
}  // namespace quendrix::e2e
