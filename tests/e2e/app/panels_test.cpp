// The native panels the page asks for: its alert, the folder choosers and the file chooser,
// each driven from the keyboard as a user would.

#include <fstream>

#include "tests/e2e/app/demo_app_test.h"

namespace quendrix::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Panels : public DemoAppTest {
 protected:
  // A dialog of the app, once it is mapped and painted.
  std::optional<TopWindow> waitForDialog(const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      for (const TopWindow& dialog : windowsOfType("dialog")) {
        if (name.empty() || dialog.name == name) {
          return dialog;
        }
      }
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }
  bool waitForNoDialog() {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!windowsOfType("dialog").empty()) {
      if (std::chrono::steady_clock::now() >= deadline) {
        return false;
      }
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }
  // Waits until the dialog shows more than the colour of an empty screen, and keeps it.
  void keepPainted(const TopWindow& dialog, const std::string& name) {
    waitForScreen(
        [&](const Image& image) {
          const Rgb middle = image.at(dialog.frame.x + dialog.frame.width / 2,
                                      dialog.frame.y + dialog.frame.height / 2);
          return middle != Rgb{0, 0, 0};
        },
        10s);
    settle(name);
  }
  // Types a path into the chooser's location field and takes it.
  void choose(const TopWindow& dialog, const fs::path& path) {
    ASSERT_TRUE(keyboard().focus(dialog.id));
    ASSERT_TRUE(keyboard().press("ctrl+l"));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(keyboard().type(path.string()));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(keyboard().press("Return"));
  }
};

TEST_F(Panels, TheAlertWaitsForReturn) {
  ASSERT_TRUE(page->show("alerts"));
  ASSERT_TRUE(journal().waitFor("view", {{"view", "alerts"}}));
  ASSERT_TRUE(page->activate("show-alert"));
  const auto alert = waitForDialog("");
  ASSERT_TRUE(alert) << "no alert appeared";
  keepPainted(*alert, "alert");
  // The page's script waits while the alert is up.
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(journal().find("alert-closed").empty());
  ASSERT_TRUE(keyboard().focus(alert->id));
  ASSERT_TRUE(keyboard().press("Return"));
  EXPECT_TRUE(waitForNoDialog()) << "Return did not dismiss the alert";
  EXPECT_TRUE(journal().waitFor("alert-closed")) << journal().text();
  EXPECT_EQ(windowsOfType("normal").size(), 1u);
}

TEST_F(Panels, FolderAndFileChoosersSendWhatIsChosenAndNothingOnCancel) {
  // A name that JSON and the page's script must carry unchanged.
  const fs::path projects = root() / "work" / "Projekte \"\xc3\xa4\" \\ one";
  fs::create_directories(projects);
  const fs::path file = root() / "work" / "notes \xc3\xa9t\xc3\xa9.txt";
  std::ofstream(file) << "some notes\n";

  ASSERT_TRUE(page->show("projects"));
  ASSERT_TRUE(journal().waitFor("view", {{"view", "projects"}}));

  // Cancelled: the page hears nothing.
  ASSERT_TRUE(page->activate("pick-folder"));
  auto folders = waitForDialog("Choose the folder that holds your projects");
  ASSERT_TRUE(folders) << "no folder chooser appeared";
  keepPainted(*folders, "folder-dialog");
  ASSERT_TRUE(keyboard().focus(folders->id));
  ASSERT_TRUE(keyboard().press("Escape"));
  ASSERT_TRUE(waitForNoDialog()) << "Escape did not cancel the folder chooser";

  // Chosen: the path reaches the page exactly.
  ASSERT_TRUE(page->activate("pick-folder"));
  folders = waitForDialog("Choose the folder that holds your projects");
  ASSERT_TRUE(folders) << "no folder chooser appeared the second time";
  choose(*folders, projects);
  ASSERT_TRUE(waitForNoDialog()) << "the folder chooser stayed";
  const auto picked = journal().waitFor("picked-folder");
  ASSERT_TRUE(picked) << journal().text();
  EXPECT_EQ(picked->at("path"), boost::json::value(projects.string()));
  EXPECT_EQ(journal().find("picked-folder").size(), 1u) << "the cancelled chooser sent a path";

  // The chooser for a new project's place offers its own message; cancelled again.
  ASSERT_TRUE(page->activate("pick-project-folder"));
  const auto place = waitForDialog("Choose where to create the new project");
  ASSERT_TRUE(place) << "no chooser for the new project's place appeared";
  ASSERT_TRUE(keyboard().focus(place->id));
  ASSERT_TRUE(keyboard().press("Escape"));
  ASSERT_TRUE(waitForNoDialog());

  // The page's file input gets the one file chosen.
  ASSERT_TRUE(page->activate("file-input"));
  const auto files = waitForDialog("");
  ASSERT_TRUE(files) << "no file chooser appeared";
  choose(*files, file);
  ASSERT_TRUE(waitForNoDialog()) << "the file chooser stayed";
  const auto chosen = journal().waitFor("file-chosen");
  ASSERT_TRUE(chosen) << journal().text();
  EXPECT_EQ(chosen->at("name"), boost::json::value(file.filename().string()));
  EXPECT_TRUE(journal().find("picked-project-folder").empty());
  settle("projects-chosen");
}

}  // namespace
}  // namespace quendrix::e2e
