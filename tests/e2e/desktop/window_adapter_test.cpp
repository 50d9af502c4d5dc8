// The window adapter, the key file of saved frames and the autosave on both, as real windows on
// the X server.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/frame_autosave.h"
#include "platform/gio/key_file_frame_store.h"
#include "platform/gio/key_file_zoom_store.h"
#include "platform/gio/main_context_queue.h"
#include "platform/gtk/theme_settings.h"
#include "platform/gtk/window_style.h"
#include "platform/gtk3/window_adapter.h"
#include "tests/e2e/desktop/gtk_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/current_environment.h"
#include "tests/support/virtual_display.h"

namespace quendrix::platform::gtk3 {

using gtk::desktopTheme;
using gtk::setTheme;
namespace {

using desktop_test::spinFor;
using desktop_test::waitUntil;

// The window the tests open: 1100 by 720 is asked for the content alone, while the minimum of 760
// by 480 is for the whole frame with its title bar. Tests compare against these numbers directly,
// so changing one here means changing them there.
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

// Leaves position and maximized at their defaults, for tests where only the size matters.
StoredFrame sized(int width, int height) {
  StoredFrame frame;
  frame.width = width;
  frame.height = height;
  return frame;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<int> pixelAt(GtkWindow* window, int x, int y) {
  return desktop_test::drawnPixel(GTK_WIDGET(window), x, y);
}

// The test framework builds a new fixture for each test, so folder, store, queue and autosave
// start fresh, while the application is shared by the whole process.
class WindowAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here returns before folder is set. TearDown still runs, and removing an empty path
    // deletes nothing.
    if (!gtk_init_check(nullptr, nullptr)) {
      GTEST_SKIP() << "no display";
    }
    application = sharedApplication();
    ASSERT_TRUE(application);
    // Process id and test name together keep tests apart when several processes run at once.
    folder = std::filesystem::temp_directory_path() /
             ("quendrix-frames-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are used again, so a run that was killed may have left a folder of this name
    // behind.
    std::filesystem::remove_all(folder);
    // Only the path is set; no directory is made. Tests that write the file by hand create its
    // parent directory first.
    frames = folder / "quendrix" / "window-frames.ini";
    store = std::make_shared<gio::KeyFileFrameStore>(frames);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // A window with a content widget, centred, not shown yet.
  std::shared_ptr<WindowAdapter> create(GtkWidget** content = nullptr) {
    auto window = WindowAdapter::create(application, mainWindow());
    GtkWidget* label = gtk_label_new("content");
    gtk_container_add(GTK_CONTAINER(window->gtkWindow()), label);
    // GTK 3 widgets start hidden, and present() waits for this child to be mapped, so it has to be
    // shown here.
    gtk_widget_show(label);
    // In 8-bit colour this is 22, 17, 14 (0.086 * 255 = 21.9, 0.067 * 255 = 17.1, 0.055 * 255 =
    // 14.0), the pixel the header bar test looks for.
    window->setBackgroundColor({0.086, 0.067, 0.055, 1});
    window->center();
    if (content) {
      *content = label;
    }
    return window;
  }
  // Shows the window and waits until it is on screen.
  void present(WindowAdapter& window) {
    window.makeKeyAndOrderFront();
    GtkWidget* content = gtk_bin_get_child(GTK_BIN(window.gtkWindow()));
    EXPECT_TRUE(waitUntil([&] { return gtk_widget_get_mapped(content); }));
    // Being mapped does not mean the frame has settled: the main loop has to go on handling the
    // events about size and position that follow.
    spinFor(std::chrono::milliseconds(200));
  }
  // A shown window as the app shows it, its frame kept in this test's own file.
  std::shared_ptr<WindowAdapter> show(GtkWidget** content = nullptr) {
    auto window = create(content);
    // Started after the window exists and before it is shown, so that a saved frame can replace
    // the centred default and the window opens with it.
    autosave = app::FrameAutosave::start(window, store, queue, "QuendrixMain");
    present(*window);
    return window;
  }
  // Lets go of the autosave first and the window second, and empties the caller's pointer. The
  // main loop then runs for a moment so that pending work is done before the next window opens or
  // the file is read.
  void close(std::shared_ptr<WindowAdapter>& window) {
    autosave.reset();
    window.reset();
    spinFor(std::chrono::milliseconds(100));
  }
  // GTK leaves its own title bar out of this size, so it matches the content size. The GDK
  // surface, which some tests measure instead, includes the bar.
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
    // A static local is set up once, on the first call, and keeps the application alive after each
    // fixture is gone.
    static glib::GRefPtr<GtkApplication> shared = [] {
      auto created =
          glib::adoptGRef(gtk_application_new("app.quendrix.WindowTest", G_APPLICATION_NON_UNIQUE));
      // Registering emits the startup signal, which GTK expects to have happened before a window
      // is added to the application.
      g_application_register(G_APPLICATION(created.get()), nullptr, nullptr);
      return created;
    }();
    return shared.get();
  }

  // Borrowed from sharedApplication(), which keeps the reference; null until SetUp has run.
  GtkApplication* application = nullptr;
  std::filesystem::path folder;
  std::filesystem::path frames;
  std::shared_ptr<gio::KeyFileFrameStore> store;
  std::shared_ptr<gio::MainContextQueue> queue = std::make_shared<gio::MainContextQueue>();
  // Set by show() and dropped by close(). Tests that use only create() and present() leave it
  // empty, so nothing is saved or restored for them.
  std::shared_ptr<app::FrameAutosave> autosave;
};

TEST_F(WindowAdapterTest, OpensWithItsContentSizeCentredAndNeverShrinksBelowTheMinimumFrame) {
  GtkWidget* content = nullptr;
  auto window = show(&content);
  EXPECT_EQ(size(*window), std::make_pair(1100, 720));
  GtkAllocation allocation;
  gtk_widget_get_allocation(content, &allocation);
  // The content gets the full 1100 by 720, which shows that the title bar is added on top of the
  // asked size and not taken out of it.
  EXPECT_EQ(std::make_pair(allocation.width, allocation.height), std::make_pair(1100, 720));

  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window->gtkWindow()));
  GdkRectangle area;
  gdk_monitor_get_workarea(gdk_display_get_monitor_at_window(gdk_display_get_default(), surface),
                           &area);
  int x = 0;
  int y = 0;
  gdk_window_get_origin(surface, &x, &y);
  // Compares centre points in root coordinates: on a work area of 1280 by 1024 at the origin the
  // middle is 640, 512. The tolerance of 2 covers integer halving and odd sizes.
  EXPECT_NEAR(x + gdk_window_get_width(surface) / 2, area.x + area.width / 2, 2);
  EXPECT_NEAR(y + gdk_window_get_height(surface) / 2, area.y + area.height / 2, 2);

  // The whole frame, title bar included, stops at 760 by 480.
  gtk_window_resize(window->gtkWindow(), 100, 100);
  // The resize goes through the X server and the window manager, so the new size is there only
  // after the main loop has run.
  spinFor(std::chrono::milliseconds(500));
  EXPECT_EQ(gdk_window_get_width(surface), 760);
  EXPECT_EQ(gdk_window_get_height(surface), 480);
}

// On an X server of its own: the compositing manager it pretends to be would change how the
// windows of tests running beside it on the shared display are drawn.
class CompositedWindowAdapterTest : public WindowAdapterTest {
 protected:
  // The order matters: DISPLAY must name the new server before the base SetUp initialises GTK,
  // because GTK connects to the display it finds at that moment.
  void SetUp() override {
    if (!testing::findProgram("Xvfb")) {
      GTEST_SKIP() << "needs Xvfb (tools/install-deps)";
    }
    // Once GTK has a default display, changing DISPLAY no longer moves it, so this test needs a
    // process in which no earlier test has initialised GTK.
    if (gdk_display_get_default()) {
      GTEST_SKIP() << "the toolkit already uses the shared display in this process";
    }
    display = std::make_unique<testing::ChildProcess>("Xvfb", testing::virtualDisplayArguments(),
                                                      testing::currentEnvironment());
    // The server prints the display number it took; a line of 5 becomes the display name :5 below.
    // No line within 20 seconds, or an empty one, fails the setup.
    const auto number = display->nextLine(std::chrono::seconds(20));
    ASSERT_TRUE(number && !number->empty()) << "Xvfb named no display";
    g_setenv("DISPLAY", (":" + *number).c_str(), TRUE);
    WindowAdapterTest::SetUp();
  }

  // Kept as a member so that the server outlives the test body and TearDown.
  std::unique_ptr<testing::ChildProcess> display;
};

// Under a compositing manager GTK draws a shadow around the window, inside its surface; the
// minimum is for the window as seen. Owning the manager's selection is what tells GTK.
TEST_F(CompositedWindowAdapterTest, UnderACompositingManagerTheShadowIsNotCountedInTheMinimum) {
  GdkScreen* screen = gdk_screen_get_default();
  GdkWindowAttr attributes{};
  // One pixel is enough: the window is never shown and exists only to own the selection.
  attributes.width = 1;
  attributes.height = 1;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.window_type = GDK_WINDOW_TOPLEVEL;
  GdkWindow* manager = gdk_window_new(nullptr, &attributes, 0);
  // The ending S0 stands for screen 0. By convention a compositing manager announces itself by
  // owning this selection, whatever else it does.
  ASSERT_TRUE(gdk_selection_owner_set(manager, gdk_atom_intern_static_string("_NET_WM_CM_S0"),
                                      GDK_CURRENT_TIME, FALSE));
  // GDK hears of the new owner through an event, so the main loop has to run before the screen
  // counts as composited.
  if (!waitUntil([&] { return gdk_screen_is_composited(screen); }, std::chrono::seconds(2))) {
    gdk_window_destroy(manager);
    GTEST_SKIP() << "the X server does not tell selection owners (no XFIXES)";
  }

  auto window = create();
  present(*window);
  gtk_window_resize(window->gtkWindow(), 100, 100);
  spinFor(std::chrono::milliseconds(500));
  const auto shown = window->currentFrame();
  ASSERT_TRUE(shown);
  // The visible area leaves out the shadow, so it stops exactly at the minimum while the surface
  // below is wider.
  EXPECT_EQ(shown->visible.width, 760);
  EXPECT_EQ(shown->visible.height, 480);
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window->gtkWindow()));
  EXPECT_GT(gdk_window_get_width(surface), 760) << "no shadow drawn";
  // The title bar and the content make up what is seen.
  GtkAllocation bar;
  gtk_widget_get_allocation(gtk_window_get_titlebar(window->gtkWindow()), &bar);
  EXPECT_EQ(shown->frame.width, 760);
  // The frame's height is that of the content without the bar. With a bar 40 high, for example,
  // the content would be 440 to reach 480.
  EXPECT_EQ(shown->frame.height + bar.height, 480);
  // The window goes before the manager does, so it never has to be redrawn for a screen that stops
  // being composited.
  window.reset();
  gdk_window_destroy(manager);
}

TEST_F(WindowAdapterTest, TheHeaderBarHasNoTitleAndShowsTheWindowColour) {
  auto window = show();
  GtkHeaderBar* bar = GTK_HEADER_BAR(gtk_window_get_titlebar(window->gtkWindow()));
  ASSERT_TRUE(bar);
  // The custom title, an empty label, takes the place of the title text.
  GtkWidget* title = gtk_header_bar_get_custom_title(bar);
  ASSERT_TRUE(title && GTK_IS_LABEL(title));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(title)), "");
  // The colon parts the left side from the right, so all three buttons sit at the right end.
  EXPECT_STREQ(gtk_header_bar_get_decoration_layout(bar), ":minimize,maximize,close");
  // The window keeps its real title even though the bar shows none, so the window manager can
  // still name it.
  EXPECT_STREQ(gtk_window_get_title(window->gtkWindow()), "Quendrix");

  GtkAllocation barArea;
  gtk_widget_get_allocation(GTK_WIDGET(bar), &barArea);
  // The sample point is 40 pixels from the left at half height, away from the buttons at the other
  // end.
  const int barY = barArea.y + barArea.height / 2;
  EXPECT_EQ(pixelAt(window->gtkWindow(), barArea.x + 40, barY), std::vector<int>({22, 17, 14}));
  window->setAppearance(Appearance::light, "");
  window->setBackgroundColor({1, 1, 1, 1});
  spinFor(std::chrono::milliseconds(300));
  EXPECT_EQ(pixelAt(window->gtkWindow(), barArea.x + 40, barY), std::vector<int>({255, 255, 255}));
  // 100 pixels below the bar lies in the content, so the new colour must reach both parts of the
  // window.
  EXPECT_EQ(pixelAt(window->gtkWindow(), barArea.x + 40, barArea.y + barArea.height + 100),
            std::vector<int>({255, 255, 255}));
}

TEST_F(WindowAdapterTest, ReadsItsFrameOnceShownAndReportsChangesAndTheCloseOnce) {
  auto window = create();
  std::vector<FrameEvent> events;
  window->setFrameObserver([&](FrameEvent event) { events.push_back(event); });
  EXPECT_EQ(window->currentFrame(), std::nullopt) << "read before it was shown";
  EXPECT_TRUE(window->positionsKnown()) << "X11 tells positions";
  const auto monitors = window->monitors();
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].geometry, (ScreenArea{0, 0, 1280, 1024}));
  EXPECT_EQ(monitors[0].workArea, (ScreenArea{0, 0, 1280, 1024})) << "no panel on this screen";

  present(*window);
  auto shown = window->currentFrame();
  ASSERT_TRUE(shown);
  EXPECT_EQ(std::make_pair(shown->frame.width, shown->frame.height), std::make_pair(1100, 720));
  // A missing position becomes -1, so it fails the comparison instead of throwing.
  EXPECT_EQ(std::make_pair(shown->frame.x.value_or(-1), shown->frame.y.value_or(-1)),
            position(*window));
  EXPECT_FALSE(shown->frame.maximized);
  EXPECT_FALSE(shown->fullScreen);
  // Without a compositing manager the border GTK draws around the window is part of it.
  // The window manager may still be settling the frame under load: read until both agree.
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window->gtkWindow()));
  const auto surfaceArea = [surface] {
    int originX = 0;
    int originY = 0;
    gdk_window_get_origin(surface, &originX, &originY);
    return ScreenArea{originX, originY, gdk_window_get_width(surface),
                      gdk_window_get_height(surface)};
  };
  // The result is not checked here: on a timeout the expectations below fail and print both areas.
  waitUntil([&] {
    shown = window->currentFrame();
    return shown && shown->visible == surfaceArea();
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->visible, surfaceArea());
  EXPECT_GT(shown->visible.height, 720 + 30) << "no title bar";
  // Only checked for not being zero, since how many changes are reported depends on how many steps
  // the window takes to settle.
  EXPECT_NE(std::count(events.begin(), events.end(), FrameEvent::changed), 0);

  events.clear();
  gtk_window_resize(window->gtkWindow(), 900, 600);
  EXPECT_TRUE(waitUntil([&] { return size(*window) == std::make_pair(900, 600); }));
  spinFor(std::chrono::milliseconds(100));
  EXPECT_NE(std::count(events.begin(), events.end(), FrameEvent::changed), 0);
  EXPECT_EQ(window->currentFrame()->frame.width, 900);

  // Asked to close, then destroyed: one report, while the window could still be read.
  events.clear();
  std::optional<FrameReading> atClose;
  window->setFrameObserver([&](FrameEvent event) {
    events.push_back(event);
    if (event == FrameEvent::closing) {
      // Reading the frame inside the callback proves that the window still exists when closing is
      // reported; afterwards currentFrame() gives nothing.
      atClose = window->currentFrame();
    }
  });
  gtk_window_close(window->gtkWindow());
  // gtk_window_close only queues the request, so the window is destroyed later, from the main
  // loop.
  EXPECT_TRUE(waitUntil([&] { return window->gtkWindow() == nullptr; }));
  EXPECT_EQ(std::count(events.begin(), events.end(), FrameEvent::closing), 1);
  ASSERT_TRUE(atClose);
  EXPECT_EQ(atClose->frame.width, 900);
  EXPECT_EQ(window->currentFrame(), std::nullopt);
  window->applyFrame({800, 500, 0, 0, false});  // nothing to apply to, no crash
}

TEST_F(WindowAdapterTest, AFrameAppliedBeforeItIsShownIsTheOneItOpensWith) {
  auto window = create();
  // The values are width, height, x, y and maximized. They must win over the centring that
  // create() has already asked for.
  window->applyFrame({900, 600, 40, 30, false});
  present(*window);
  EXPECT_EQ(size(*window), std::make_pair(900, 600));
  EXPECT_EQ(position(*window), std::make_pair(40, 30));

  // On screen, the frame is taken at once.
  window->applyFrame({800, 500, 60, 50, false});
  EXPECT_TRUE(waitUntil([&] { return size(*window) == std::make_pair(800, 500); }));
  EXPECT_TRUE(waitUntil([&] { return position(*window) == std::make_pair(60, 50); }));
}

TEST_F(WindowAdapterTest, TheSavedFrameComesBackOnEveryRunWithoutGrowing) {
  auto window = show();
  gtk_window_resize(window->gtkWindow(), 900, 600);
  gtk_window_move(window->gtkWindow(), 40, 30);
  spinFor(std::chrono::milliseconds(900));  // past the save delay
  // Read back instead of assuming 40, 30, since the window manager has the last word on where a
  // window goes. What counts is that later runs do not drift from here.
  const auto moved = position(*window);
  close(window);

  // Several runs make a small error add up: if the saved height counted a title bar of 40, the
  // window would open at 640, then 680, then 720.
  for (int run = 0; run < 3; ++run) {
    auto again = show();
    EXPECT_EQ(size(*again), std::make_pair(900, 600)) << "run " << run;
    EXPECT_EQ(position(*again), moved) << "run " << run;
    close(again);
  }
  const auto saved = store->load("QuendrixMain");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->width, 900);
  EXPECT_EQ(saved->height, 600);
  EXPECT_EQ(saved->maximized, false);
}

TEST_F(WindowAdapterTest, TheKeyFileHoldsOneGroupPerNameAndGivesBackWhatItHolds) {
  std::filesystem::create_directories(frames.parent_path());
  // A missing group gives no frame at all, while a missing or unreadable key only leaves its own
  // field empty. Numbers are 64-bit: 99999999999 is kept as it is, and one too large or too small
  // for 64 bits becomes the nearest limit.
  const struct {
    const char* text;
    std::optional<StoredFrame> stored;
  } cases[] = {
      {"[QuendrixMain]\nwidth=900\nheight=600\nx=40\ny=-30\nmaximized=true\n",
       StoredFrame{900, 600, 40, -30, true}},
      {"[QuendrixMain]\nwidth=900\n", StoredFrame{900, {}, {}, {}, {}}},
      {"[QuendrixMain]\nwidth=abc\nheight=600\nmaximized=perhaps\n",
       StoredFrame{{}, 600, {}, {}, {}}},
      {"[QuendrixMain]\nwidth=99999999999\nheight=600\n",
       StoredFrame{99999999999, 600, {}, {}, {}}},
      {"[QuendrixMain]\nwidth=999999999999999999999\nheight=-999999999999999999999\n",
       StoredFrame{INT64_MAX, INT64_MIN, {}, {}, {}}},
      {"[Other]\nwidth=900\nheight=600\n", std::nullopt},
      {"not a key file \x01\xff", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& entry : cases) {
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the load reads it.
    std::ofstream(frames, std::ios::trunc) << entry.text;
    EXPECT_EQ(store->load("QuendrixMain"), entry.stored) << entry.text;
  }
  EXPECT_FALSE(gio::KeyFileFrameStore(folder / "missing.ini").load("QuendrixMain"));
  // Names that cannot be a key file group: empty, with a bracket, with a control character, or not
  // valid UTF-8. Both saving and loading refuse them.
  for (const char* name : {"", "bad[name]", "bad]", "tab\there", "\xff"}) {
    EXPECT_FALSE(store->save(name, sized(900, 600))) << name;
    EXPECT_FALSE(store->load(name)) << name;
  }

  // Saving replaces the group whole, keeps the others, and writes the keys as they always were.
  std::ofstream(frames, std::ios::trunc) << "# kept\n[Other]\nwidth=800\nheight=500\n";
  ASSERT_TRUE(store->save("QuendrixMain", StoredFrame{1000, 700, 10, 20, false}));
  // This frame has no position, so the x and y written just before must disappear; merging the
  // keys would leave 10 and 20 behind.
  ASSERT_TRUE(store->save("QuendrixMain", StoredFrame{1000, 700, {}, {}, true}));
  EXPECT_EQ(readText(frames),
            "# kept\n\n[Other]\nwidth=800\nheight=500\n\n"
            "[QuendrixMain]\nwidth=1000\nheight=700\nmaximized=true\n");
  EXPECT_EQ(store->load("Other"), (StoredFrame{800, 500, {}, {}, {}}));
}

TEST_F(WindowAdapterTest, AFrameFileThatCannotBeUsedIsIgnoredAndReplacedByAGoodFrame) {
  std::filesystem::create_directories(frames.parent_path());
  std::ofstream(frames, std::ios::trunc) << "[QuendrixMain]\nwidth=garbage\n";
  auto window = show();
  // The width cannot be read and there is no height, so the window opens at its described size.
  EXPECT_EQ(size(*window), std::make_pair(1100, 720));
  close(window);
  // The usable frame has replaced the garbage by the time the window is closed.
  const auto saved = store->load("QuendrixMain");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->width, 1100);
  EXPECT_EQ(saved->height, 720);
}

}  // namespace
TEST(WindowStyle, TheDesktopsThemeIsReadAndTheThemeAskedForIsShown) {
  // Without a display this test fails, where the fixture above would skip.
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  // GTK carries both high-contrast themes as its own.
  ASSERT_NE(gtk_css_provider_get_named("HighContrast", nullptr), nullptr);
  ASSERT_NE(gtk_css_provider_get_named("HighContrastInverse", nullptr), nullptr);
  GtkSettings* settings = gtk_settings_get_default();
  ASSERT_NE(settings, nullptr);
  const auto themeName = [&] {
    gchar* name = nullptr;
    g_object_get(settings, "gtk-theme-name", &name, nullptr);
    // g_object_get hands over a new copy of the string; this frees it after the return value has
    // been built from it.
    const glib::GUniquePtr<gchar> owned(name);
    return std::string(name ? name : "");
  };
  const auto preferDark = [&] {
    gboolean dark = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark == TRUE;
  };
  // Plays the part of the theme the desktop has set, before the app asks for one of its own.
  g_object_set(settings, "gtk-theme-name", "HighContrast", nullptr);
  EXPECT_EQ(desktopTheme(), "HighContrast");
  setTheme("HighContrastInverse", true);
  EXPECT_EQ(themeName(), "HighContrastInverse");
  EXPECT_TRUE(preferDark());
  // An empty name leaves the theme alone, but the dark preference is still applied.
  setTheme("", false);
  EXPECT_EQ(themeName(), "HighContrastInverse") << "no theme asked for changed it";
  EXPECT_FALSE(preferDark());
  // The settings object is shared by the whole process, so the theme is set back to a plain one
  // for the tests that follow.
  g_object_set(settings, "gtk-theme-name", "Adwaita", nullptr);
}

TEST(KeyFileZoomStore, KeepsTheZoomAndReadsNothingFromABrokenFile) {
  const auto folder = std::filesystem::temp_directory_path() / "quendrix-zoom-store-test";
  std::filesystem::remove_all(folder);
  gio::KeyFileZoomStore store(folder / "state" / "zoom.ini");
  // Neither the file nor its folder exists yet: that reads as no zoom, not as an error.
  EXPECT_EQ(store.load(), std::nullopt);
  // Nothing has made the state directory, so saving has to create it.
  EXPECT_TRUE(store.save(125));
  EXPECT_EQ(store.load(), 125);
  // A percent that is not a number must read as nothing, not as zero.
  std::ofstream(folder / "state" / "zoom.ini") << "[Page]\npercent=lots\n";
  EXPECT_EQ(store.load(), std::nullopt);
  std::filesystem::remove_all(folder);
}

}  // namespace quendrix::platform::gtk3
