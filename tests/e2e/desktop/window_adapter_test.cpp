// The window adapter and its saved frame, as real windows on the X server.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/gtk/frame_autosave.h"
#include "platform/gtk/window_adapter.h"
#include "tests/e2e/desktop/gtk_test_support.h"

namespace quendrix::platform::gtk {
namespace {

using desktop_test::spinFor;
using desktop_test::waitUntil;

WindowDescription mainWindow() {
  WindowDescription description;
  description.contentWidth = 1100;
  description.contentHeight = 720;
  description.styleMask = titled | closable | miniaturizable | resizable;
  description.title = "Quendrix";
  description.minimumFrameWidth = 760;
  description.minimumFrameHeight = 480;
  description.titlebarAppearsTransparent = true;
  description.titleHidden = true;
  return description;
}

SavedFrame sized(int width, int height) {
  SavedFrame frame;
  frame.width = width;
  frame.height = height;
  return frame;
}

std::vector<int> pixelAt(GtkWindow* window, int x, int y) {
  return desktop_test::drawnPixel(GTK_WIDGET(window), x, y);
}

class WindowAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) {
      GTEST_SKIP() << "no display";
    }
    application = sharedApplication();
    ASSERT_TRUE(application);
    folder = std::filesystem::temp_directory_path() /
             ("quendrix-frames-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    frames = folder / "quendrix" / "window-frames.ini";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // A shown window with a content widget, its frame kept in this test's own file.
  std::shared_ptr<WindowAdapter> show(GtkWidget** content = nullptr) {
    auto window = WindowAdapter::create(application, mainWindow());
    GtkWidget* label = gtk_label_new("content");
    gtk_container_add(GTK_CONTAINER(window->gtkWindow()), label);
    gtk_widget_show(label);
    window->setBackgroundColor({0.086, 0.067, 0.055, 1});
    window->center();
    autosave = std::make_unique<FrameAutosave>(window->gtkWindow(), "QuendrixMain", frames);
    window->makeKeyAndOrderFront();
    EXPECT_TRUE(waitUntil([&] { return gtk_widget_get_mapped(label); }));
    spinFor(std::chrono::milliseconds(200));
    if (content) {
      *content = label;
    }
    return window;
  }
  void close(std::shared_ptr<WindowAdapter>& window) {
    autosave.reset();
    window.reset();
    spinFor(std::chrono::milliseconds(100));
  }
  static std::pair<int, int> size(WindowAdapter& window) {
    int width = 0;
    int height = 0;
    gtk_window_get_size(window.gtkWindow(), &width, &height);
    return {width, height};
  }
  static std::pair<int, int> position(WindowAdapter& window) {
    int x = 0;
    int y = 0;
    gtk_window_get_position(window.gtkWindow(), &x, &y);
    return {x, y};
  }

  // One registered application for the whole process, as a process has one.
  static GtkApplication* sharedApplication() {
    static glib::GRefPtr<GtkApplication> shared = [] {
      auto created =
          glib::adoptGRef(gtk_application_new("app.quendrix.WindowTest", G_APPLICATION_NON_UNIQUE));
      g_application_register(G_APPLICATION(created.get()), nullptr, nullptr);
      return created;
    }();
    return shared.get();
  }

  GtkApplication* application = nullptr;
  std::filesystem::path folder;
  std::filesystem::path frames;
  std::unique_ptr<FrameAutosave> autosave;
};

TEST_F(WindowAdapterTest, OpensWithItsContentSizeCentredAndNeverShrinksBelowTheMinimumFrame) {
  GtkWidget* content = nullptr;
  auto window = show(&content);
  EXPECT_EQ(size(*window), std::make_pair(1100, 720));
  GtkAllocation allocation;
  gtk_widget_get_allocation(content, &allocation);
  EXPECT_EQ(std::make_pair(allocation.width, allocation.height), std::make_pair(1100, 720));

  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window->gtkWindow()));
  GdkRectangle area;
  gdk_monitor_get_workarea(gdk_display_get_monitor_at_window(gdk_display_get_default(), surface),
                           &area);
  int x = 0;
  int y = 0;
  gdk_window_get_origin(surface, &x, &y);
  EXPECT_NEAR(x + gdk_window_get_width(surface) / 2, area.x + area.width / 2, 2);
  EXPECT_NEAR(y + gdk_window_get_height(surface) / 2, area.y + area.height / 2, 2);

  // The whole frame, title bar included, stops at 760 by 480.
  gtk_window_resize(window->gtkWindow(), 100, 100);
  spinFor(std::chrono::milliseconds(500));
  EXPECT_EQ(gdk_window_get_width(surface), 760);
  EXPECT_EQ(gdk_window_get_height(surface), 480);
}

TEST_F(WindowAdapterTest, TheHeaderBarHasNoTitleAndShowsTheWindowColour) {
  auto window = show();
  GtkHeaderBar* bar = GTK_HEADER_BAR(gtk_window_get_titlebar(window->gtkWindow()));
  ASSERT_TRUE(bar);
  // The custom title, an empty label, takes the place of the title text.
  GtkWidget* title = gtk_header_bar_get_custom_title(bar);
  ASSERT_TRUE(title && GTK_IS_LABEL(title));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(title)), "");
  EXPECT_STREQ(gtk_header_bar_get_decoration_layout(bar), ":minimize,maximize,close");
  EXPECT_STREQ(gtk_window_get_title(window->gtkWindow()), "Quendrix");

  GtkAllocation barArea;
  gtk_widget_get_allocation(GTK_WIDGET(bar), &barArea);
  const int barY = barArea.y + barArea.height / 2;
  EXPECT_EQ(pixelAt(window->gtkWindow(), barArea.x + 40, barY), std::vector<int>({22, 17, 14}));
  window->setAppearance(Appearance::light);
  window->setBackgroundColor({1, 1, 1, 1});
  spinFor(std::chrono::milliseconds(300));
  EXPECT_EQ(pixelAt(window->gtkWindow(), barArea.x + 40, barY), std::vector<int>({255, 255, 255}));
  EXPECT_EQ(pixelAt(window->gtkWindow(), barArea.x + 40, barArea.y + barArea.height + 100),
            std::vector<int>({255, 255, 255}));
}

TEST_F(WindowAdapterTest, TheSavedFrameComesBackOnEveryRunWithoutGrowing) {
  auto window = show();
  gtk_window_resize(window->gtkWindow(), 900, 600);
  gtk_window_move(window->gtkWindow(), 40, 30);
  spinFor(std::chrono::milliseconds(900));  // past the save delay
  const auto moved = position(*window);
  close(window);

  for (int run = 0; run < 3; ++run) {
    auto again = show();
    EXPECT_EQ(size(*again), std::make_pair(900, 600)) << "run " << run;
    EXPECT_EQ(position(*again), moved) << "run " << run;
    close(again);
  }
  const auto saved = loadFrame(frames, "QuendrixMain");
  ASSERT_TRUE(saved);
  EXPECT_EQ(std::make_pair(saved->width, saved->height), std::make_pair(900, 600));
  EXPECT_FALSE(saved->maximized);
}

TEST_F(WindowAdapterTest, AFrameFileThatCannotBeUsedIsIgnored) {
  std::filesystem::create_directories(frames.parent_path());
  const struct {
    const char* text;
    bool usable;
  } cases[] = {
      {"[QuendrixMain]\nwidth=900\nheight=600\n", true},
      {"[QuendrixMain]\nwidth=900\n", false},
      {"[QuendrixMain]\nwidth=-5\nheight=600\n", false},
      {"[QuendrixMain]\nwidth=abc\nheight=600\n", false},
      {"[QuendrixMain]\nwidth=99999999999\nheight=600\n", false},
      {"[Other]\nwidth=900\nheight=600\n", false},
      {"not a key file \x01\xff", false},
      {"", false},
  };
  for (const auto& entry : cases) {
    std::ofstream(frames, std::ios::trunc) << entry.text;
    EXPECT_EQ(loadFrame(frames, "QuendrixMain").has_value(), entry.usable) << entry.text;
  }
  EXPECT_FALSE(loadFrame(folder / "missing.ini", "QuendrixMain"));
  EXPECT_FALSE(saveFrame(frames, "bad[name]", sized(900, 600)));

  // A window over an unusable file opens as on a first run, and saves a good frame.
  std::ofstream(frames, std::ios::trunc) << "[QuendrixMain]\nwidth=garbage\n";
  auto window = show();
  EXPECT_EQ(size(*window), std::make_pair(1100, 720));
  close(window);
  EXPECT_TRUE(loadFrame(frames, "QuendrixMain"));
}

TEST_F(WindowAdapterTest, SavingKeepsTheFramesOfOtherNames) {
  SavedFrame other = sized(800, 500);
  other.x = 10;
  other.y = 20;
  ASSERT_TRUE(saveFrame(frames, "Other", other));
  ASSERT_TRUE(saveFrame(frames, "QuendrixMain", sized(1000, 700)));
  EXPECT_EQ(loadFrame(frames, "Other"), other);
  EXPECT_EQ(loadFrame(frames, "QuendrixMain"), sized(1000, 700));
}

}  // namespace
}  // namespace quendrix::platform::gtk
