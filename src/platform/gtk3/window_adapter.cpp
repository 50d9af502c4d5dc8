#include "platform/gtk3/window_adapter.h"

#include <gdk/gdkx.h>

#include <algorithm>

#include "platform/glib/signal_closure.h"
#include "platform/webkitgtk/web_view_adapter.h"

namespace quendrix::platform::gtk3 {

namespace {

GtkWindow* newApplicationWindow(GtkApplication* application) {
  return GTK_WINDOW(gtk_application_window_new(application));
}

// The window as seen, in its own coordinates. GTK draws the client-side decoration around the
// title bar and the content: a shadow where the screen is composited, else a solid border that
// is part of the window.
GdkRectangle seenPart(GtkWindow* window) {
  GtkAllocation whole;
  gtk_widget_get_allocation(GTK_WIDGET(window), &whole);
  GdkRectangle seen{0, 0, whole.width, whole.height};
  if (!gdk_screen_is_composited(gtk_widget_get_screen(GTK_WIDGET(window)))) {
    return seen;
  }
  bool first = true;
  for (GtkWidget* part : {gtk_window_get_titlebar(window), gtk_bin_get_child(GTK_BIN(window))}) {
    if (!part || !gtk_widget_get_visible(part)) {
      continue;
    }
    GtkAllocation allocation;
    gtk_widget_get_allocation(part, &allocation);
    if (first) {
      seen = allocation;
      first = false;
    } else {
      gdk_rectangle_union(&seen, &allocation, &seen);
    }
  }
  return seen;
}

}  // namespace

std::shared_ptr<WindowAdapter> WindowAdapter::create(GtkApplication* application,
                                                     const WindowDescription& description) {
  std::shared_ptr<WindowAdapter> adapter(new WindowAdapter(application, description));
  adapter->watchSignals();
  return adapter;
}

WindowAdapter::WindowAdapter(GtkApplication* application, const WindowDescription& description)
    : WindowBase(newApplicationWindow(application), description.titlebarAppearsTransparent) {
  GtkWindow* window = window_.get();
  gtk_window_set_resizable(window, (description.styleMask & resizable) != 0);
  gtk_window_set_deletable(window, (description.styleMask & closable) != 0);

  if (description.styleMask & titled) {
    GtkWidget* bar = gtk_header_bar_new();
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
    gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar),
                                         gtk::decorationLayout(description.styleMask).c_str());
    if (description.titleHidden) {
      gtk_header_bar_set_custom_title(GTK_HEADER_BAR(bar), gtk_label_new(nullptr));
    } else {
      gtk_header_bar_set_title(GTK_HEADER_BAR(bar), description.title.c_str());
    }
    // The menu bar goes into the title bar, which shows nothing else, so that the content is
    // the web view alone and the content size is the page's. A desktop that shows menus itself
    // keeps doing so.
    GtkApplicationWindow* menuWindow = GTK_APPLICATION_WINDOW(window);
    GMenuModel* menu = gtk_application_get_menubar(application);
    gboolean shellShowsMenubar = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-shell-shows-menubar", &shellShowsMenubar,
                 nullptr);
    if (menu && !shellShowsMenubar) {
      gtk_header_bar_pack_start(GTK_HEADER_BAR(bar), gtk_menu_bar_new_from_model(menu));
      gtk_application_window_set_show_menubar(menuWindow, FALSE);
    }
    addProgressBar(GTK_HEADER_BAR(bar));
    gtk_widget_show_all(bar);
    gtk_window_set_titlebar(window, bar);
  } else {
    gtk_window_set_decorated(window, FALSE);
  }

  // The toolkit's title, for the window list and the task bar; the bar itself shows none.
  gtk_window_set_title(window, description.title.c_str());

  gtk_window_set_default_size(window, gtk::points(description.contentWidth),
                              gtk::points(description.contentHeight));
  minimumWidth_ = gtk::points(description.minimumFrameWidth);
  minimumHeight_ = gtk::points(description.minimumFrameHeight);
  setMinimumSize();
}

WindowAdapter::~WindowAdapter() {
  if (!destroyed_) {
    gtk_widget_destroy(GTK_WIDGET(window_.get()));
  }
}

void WindowAdapter::watchSignals() {
  const auto changed = +[](WindowAdapter& self, GtkWidget*, GdkEvent*) noexcept -> gboolean {
    self.report(FrameEvent::changed);
    return FALSE;
  };
  glib::connectWeak(window_.get(), "configure-event", weak_from_this(), changed);
  glib::connectWeak(window_.get(), "window-state-event", weak_from_this(), changed);
  // The shadow is known once the window is laid out, and changes with its state.
  glib::connectWeak(
      window_.get(), "size-allocate", weak_from_this(),
      +[](WindowAdapter& self, GtkWidget*, GdkRectangle*) noexcept { self.setMinimumSize(); });
  // The user's request to close goes to the handler first, which may keep the window; connected
  // before the frame's watcher, which a kept window must not hear.
  glib::connectWeak(
      window_.get(), "delete-event", weak_from_this(),
      +[](WindowAdapter& self, GtkWidget*, GdkEvent*) noexcept -> gboolean {
        return self.closeAllowed() ? FALSE : TRUE;
      });
  // Asked to close, or destroyed without being asked: told once, while it can still be read.
  glib::connectWeak(
      window_.get(), "delete-event", weak_from_this(),
      +[](WindowAdapter& self, GtkWidget*, GdkEvent*) noexcept -> gboolean {
        self.report(FrameEvent::closing);
        return FALSE;
      });
  glib::connectWeak(
      window_.get(), "destroy", weak_from_this(),
      +[](WindowAdapter& self, GtkWidget*) noexcept { self.windowDestroyed(); });
}

void WindowAdapter::setMinimumSize() {
  std::pair<int, int> shadow{0, 0};
  if (gtk_widget_get_realized(GTK_WIDGET(window_.get()))) {
    GtkAllocation whole;
    gtk_widget_get_allocation(GTK_WIDGET(window_.get()), &whole);
    const GdkRectangle seen = seenPart(window_.get());
    shadow = {std::max(whole.width - seen.width, 0), std::max(whole.height - seen.height, 0)};
  }
  if (minimumShadow_ == shadow) {
    return;
  }
  minimumShadow_ = shadow;
  // The toolkit's minimum is the window's whole surface, shadow included.
  GdkGeometry geometry{};
  geometry.min_width = minimumWidth_ + shadow.first;
  geometry.min_height = minimumHeight_ + shadow.second;
  gtk_window_set_geometry_hints(window_.get(), nullptr, &geometry, GDK_HINT_MIN_SIZE);
}

void WindowAdapter::setContentView(WebView& view) {
  auto* adapter = dynamic_cast<webkitgtk::WebViewAdapter*>(&view);
  GtkWindow* window = gtkWindow();
  if (!adapter || !window) {
    return;
  }
  if (!content_) {
    content_ = glib::adoptSunkGRef(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    gtk_box_pack_start(GTK_BOX(content_.get()), findBar_.widget(), FALSE, FALSE, 0);
    gtk_widget_show(content_.get());
  }
  if (GtkWidget* previous = gtk_bin_get_child(GTK_BIN(window));
      previous && previous != content_.get()) {
    gtk_container_remove(GTK_CONTAINER(window), previous);
  }
  if (gtk_widget_get_parent(content_.get()) != GTK_WIDGET(window)) {
    gtk_container_add(GTK_CONTAINER(window), content_.get());
  }
  GtkWidget* page = adapter->widget();
  if (page_ && page_ != page && gtk_widget_get_parent(page_) == content_.get()) {
    gtk_container_remove(GTK_CONTAINER(content_.get()), page_);
  }
  if (gtk_widget_get_parent(page) != content_.get()) {
    gtk_box_pack_start(GTK_BOX(content_.get()), page, TRUE, TRUE, 0);
  }
  page_ = page;
  gtk_widget_show(page);
  gtk_widget_grab_focus(page);
}

void WindowAdapter::center() {
  GtkWindow* window = gtkWindow();
  if (!window) {
    return;
  }
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // A window already on screen is moved now; one not yet shown is placed when it is mapped.
  if (gtk_widget_get_mapped(GTK_WIDGET(window)) &&
      GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)))) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkMonitor* monitor =
        gdk_display_get_monitor_at_window(display, gtk_widget_get_window(GTK_WIDGET(window)));
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    gtk_window_move(window, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
  }
}

namespace {

bool isX11(GtkWindow* window) {
  return GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)));
}

ScreenArea screenArea(const GdkRectangle& rectangle) {
  return {rectangle.x, rectangle.y, rectangle.width, rectangle.height};
}

Monitor describeMonitor(GdkMonitor* monitor) {
  GdkRectangle geometry;
  GdkRectangle workArea;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &workArea);
  return {screenArea(geometry), screenArea(workArea)};
}

}  // namespace

std::optional<FrameReading> WindowAdapter::currentFrame() const {
  GtkWindow* window = gtkWindow();
  if (!window) {
    return std::nullopt;
  }
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (!surface || !gtk_widget_get_mapped(GTK_WIDGET(window))) {
    return std::nullopt;
  }
  const GdkWindowState state = gdk_window_get_state(surface);
  FrameReading reading;
  reading.frame.maximized = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  reading.fullScreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  gtk_window_get_size(window, &reading.frame.width, &reading.frame.height);
  if (isX11(window)) {
    int x = 0;
    int y = 0;
    gtk_window_get_position(window, &x, &y);
    reading.frame.x = x;
    reading.frame.y = y;
  }
  const GdkRectangle seen = seenPart(window);
  int originX = 0;
  int originY = 0;
  gdk_window_get_origin(surface, &originX, &originY);
  reading.visible = {originX + seen.x, originY + seen.y, seen.width, seen.height};
  return reading;
}

bool WindowAdapter::positionsKnown() const {
  GtkWindow* window = gtkWindow();
  return window && isX11(window);
}

std::vector<Monitor> WindowAdapter::monitors() const {
  std::vector<Monitor> found;
  GtkWindow* window = gtkWindow();
  if (!window) {
    return found;
  }
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  const int count = gdk_display_get_n_monitors(display);
  // A shown window is on the monitor that holds most of it. Before it is shown: GTK centres a
  // window on the middle one of the monitors; elsewhere the compositor places it, on the
  // primary one as far as the toolkit can tell.
  GdkMonitor* first = nullptr;
  if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
      surface && gtk_widget_get_mapped(GTK_WIDGET(window))) {
    first = gdk_display_get_monitor_at_window(display, surface);
  } else if (isX11(window) && count > 0) {
    first = gdk_display_get_monitor(display, count / 2);
  } else {
    first = gdk_display_get_primary_monitor(display);
  }
  if (!first && count > 0) {
    first = gdk_display_get_monitor(display, 0);
  }
  if (first) {
    found.push_back(describeMonitor(first));
  }
  for (int index = 0; index < count; ++index) {
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, index); monitor != first) {
      found.push_back(describeMonitor(monitor));
    }
  }
  return found;
}

void WindowAdapter::applyFrame(const WindowFrame& frame) {
  GtkWindow* window = gtkWindow();
  if (!window) {
    return;
  }
  gtk_window_set_default_size(window, frame.width, frame.height);
  if (gtk_widget_get_realized(GTK_WIDGET(window))) {
    gtk_window_resize(window, frame.width, frame.height);
  }
  if (frame.x && frame.y && isX11(window)) {
    gtk_window_set_position(window, GTK_WIN_POS_NONE);
    gtk_window_move(window, *frame.x, *frame.y);
  }
  applyMaximized(frame.maximized);
}

}  // namespace quendrix::platform::gtk3
