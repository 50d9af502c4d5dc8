/*
 * Restores a window's frame from a key file and writes it back as the window changes. The
 * constructor applies the saved frame, then connects handlers that share State through weak
 * pointers. A move, resize or state change starts a timer, and when it fires the state samples the
 * window and saves; closing saves at once. Sampling keeps the last normal size apart from the
 * maximised flag, so a window closed maximised can still return to its former size.
 */
#include "platform/gtk/frame_autosave.h"

#include <gdk/gdkx.h>
#include <glib/gstdio.h>

#include "platform/glib/glib_ptr.h"
#include "platform/glib/signal_closure.h"

namespace quendrix::platform::gtk {

namespace {

// Bounds sizes and positions in both directions: 100000 and -100000 pass, 100001 counts as
// missing. An edge such as x plus width then stays within 200000, far from overflowing an int.
constexpr int largestDimension = 100000;
constexpr guint saveDelayMilliseconds = 400;

bool usableGroupName(const std::string& name) {
  if (name.empty() || !g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) {
    return false;
  }
  for (const char c : name) {
    // Brackets delimit a group's header in the file. The cast matters where char is signed: the
    // bytes of é, 0xC3 and 0xA9, would be negative there and count as control characters.
    if (c == '[' || c == ']' || static_cast<unsigned char>(c) < 0x20) {
      return false;
    }
  }
  return true;
}

std::optional<int> readInteger(GKeyFile* file, const char* group, const char* key) {
  glib::GErrorSlot error;
  const gint value = g_key_file_get_integer(file, group, key, error.out());
  if (error.get() || value < -largestDimension || value > largestDimension) {
    return std::nullopt;
  }
  return value;
}

bool isX11(GtkWindow* window) {
  return GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)));
}

// A saved position is used only while some monitor still shows part of the window.
bool onSomeMonitor(GtkWindow* window, const SavedFrame& frame) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  // Needs both x and y set. On a single monitor 1920 wide at 0, a window saved at x 1919 can still
  // show one column, while one at 1920 shows nothing and is refused.
  const GdkRectangle rectangle{*frame.x, *frame.y, frame.width, frame.height};
  for (int index = 0; index < gdk_display_get_n_monitors(display); ++index) {
    GdkRectangle geometry;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, index), &geometry);
    if (gdk_rectangle_intersect(&rectangle, &geometry, nullptr)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::filesystem::path frameStatePath() {
  return std::filesystem::path(g_get_user_state_dir()) / "quendrix" / "window-frames.ini";
}

std::optional<SavedFrame> loadFrame(const std::filesystem::path& path, const std::string& name) {
  if (!usableGroupName(name)) {
    return std::nullopt;
  }
  glib::GUniquePtr<GKeyFile> file(g_key_file_new());
  if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr)) {
    return std::nullopt;
  }
  const char* group = name.c_str();
  const auto width = readInteger(file.get(), group, "width");
  const auto height = readInteger(file.get(), group, "height");
  if (!width || !height || *width <= 0 || *height <= 0) {
    return std::nullopt;
  }
  SavedFrame frame;
  frame.width = *width;
  frame.height = *height;
  frame.x = readInteger(file.get(), group, "x");
  frame.y = readInteger(file.get(), group, "y");
  // Half a position is no use, so either both coordinates are kept or neither.
  if (!frame.x || !frame.y) {
    frame.x.reset();
    frame.y.reset();
  }
  frame.maximized = g_key_file_get_boolean(file.get(), group, "maximized", nullptr);
  return frame;
}

bool saveFrame(const std::filesystem::path& path, const std::string& name,
               const SavedFrame& frame) {
  if (!usableGroupName(name)) {
    return false;
  }
  glib::GUniquePtr<GKeyFile> file(g_key_file_new());
  g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
  const char* group = name.c_str();
  // Drops the old keys first, so a frame without a position leaves no earlier x and y behind.
  g_key_file_remove_group(file.get(), group, nullptr);
  g_key_file_set_integer(file.get(), group, "width", frame.width);
  g_key_file_set_integer(file.get(), group, "height", frame.height);
  if (frame.x && frame.y) {
    g_key_file_set_integer(file.get(), group, "x", *frame.x);
    g_key_file_set_integer(file.get(), group, "y", *frame.y);
  }
  g_key_file_set_boolean(file.get(), group, "maximized", frame.maximized);
  if (g_mkdir_with_parents(path.parent_path().c_str(), 0700) != 0) {
    return false;
  }
  return g_key_file_save_to_file(file.get(), path.c_str(), nullptr);
}

struct FrameAutosave::State {
  GtkWindow* window;  // not owned: the state is dropped when the window is destroyed
  std::string name;
  std::filesystem::path file;
  std::optional<SavedFrame> normal;  // the last frame seen while neither maximised nor full
  guint pendingSave = 0;

  void sample() {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    if (!surface || !gtk_widget_get_mapped(GTK_WIDGET(window))) {
      return;
    }
    const GdkWindowState windowState = gdk_window_get_state(surface);
    const bool maximized = windowState & GDK_WINDOW_STATE_MAXIMIZED;
    const bool fullscreen = windowState & GDK_WINDOW_STATE_FULLSCREEN;
    if (!maximized && !fullscreen) {
      SavedFrame frame;
      gtk_window_get_size(window, &frame.width, &frame.height);
      if (isX11(window)) {
        int x = 0;
        int y = 0;
        gtk_window_get_position(window, &x, &y);
        frame.x = x;
        frame.y = y;
      }
      normal = frame;
    }
    // While maximised only the flag changes: a window of 900 by 600 maximised to 1920 by 1080 is
    // kept as 900 by 600, maximised. Without a normal frame yet there is nothing to save.
    if (normal) {
      normal->maximized = maximized;
    }
  }

  void save() {
    if (pendingSave) {
      g_source_remove(pendingSave);
      pendingSave = 0;
    }
    sample();
    if (normal) {
      saveFrame(file, name, *normal);
    }
  }
};

namespace {

using WeakState = std::weak_ptr<FrameAutosave::State>;

// The first change starts the timer and later ones do not push it back. With a change at 0 ms, one
// at 300 ms goes into the save at 400 ms, and one at 500 ms starts a timer for 900 ms.
void scheduleSave(const std::shared_ptr<FrameAutosave::State>& state) {
  if (state->pendingSave) {
    return;
  }
  state->pendingSave = g_timeout_add_full(
      G_PRIORITY_DEFAULT, saveDelayMilliseconds,
      +[](gpointer data) noexcept -> gboolean {
        if (auto state = static_cast<WeakState*>(data)->lock()) {
          // Cleared before save(), which would otherwise remove the source now running;
          // G_SOURCE_REMOVE ends it.
          state->pendingSave = 0;
          state->save();
        }
        return G_SOURCE_REMOVE;
      },
      new WeakState(state), +[](gpointer data) { delete static_cast<WeakState*>(data); });
}

}  // namespace

FrameAutosave::FrameAutosave(GtkWindow* window, std::string name, std::filesystem::path file)
    : state_(std::make_shared<State>()) {
  state_->window = window;
  state_->name = std::move(name);
  state_->file = std::move(file);

  if (auto saved = loadFrame(state_->file, state_->name)) {
    gtk_window_set_default_size(window, saved->width, saved->height);
    if (gtk_widget_get_realized(GTK_WIDGET(window))) {
      gtk_window_resize(window, saved->width, saved->height);
    }
    if (saved->x && saved->y && isX11(window) && onSomeMonitor(window, *saved)) {
      gtk_window_set_position(window, GTK_WIN_POS_NONE);
      gtk_window_move(window, *saved->x, *saved->y);
    }
    if (saved->maximized) {
      gtk_window_maximize(window);
    }
    // Gives a window that opens maximised a normal size to save before it has been seen at one.
    state_->normal = saved;
  }

  const auto changed = +[](GtkWidget*, GdkEvent*, gpointer data) noexcept -> gboolean {
    if (auto state = static_cast<WeakState*>(data)->lock()) {
      scheduleSave(state);
    }
    return FALSE;
  };
  glib::connectSignal(window, "configure-event", changed, std::make_unique<WeakState>(state_));
  glib::connectSignal(window, "window-state-event", changed, std::make_unique<WeakState>(state_));
  // Closing the window saves what it shows at that moment, before it goes away.
  glib::connectSignal(
      window, "delete-event",
      +[](GtkWidget*, GdkEvent*, gpointer data) noexcept -> gboolean {
        if (auto state = static_cast<WeakState*>(data)->lock()) {
          state->save();
        }
        // FALSE lets the close go on.
        return FALSE;
      },
      std::make_unique<WeakState>(state_));
}

FrameAutosave::~FrameAutosave() {
  // Writes a change still waiting for its timer. save() reads the window, so the window must still
  // exist here.
  if (state_->pendingSave) {
    state_->save();
  }
}

}  // namespace quendrix::platform::gtk
