#include "platform/gtk4/window_adapter.h"

#include <X11/Xutil.h>
#include <gdk/x11/gdkx.h>

#include <algorithm>

#include "platform/application.h"
#include "platform/glib/signal_closure.h"
#include "platform/webkitgtk/web_view_adapter.h"

namespace quendrix::platform::gtk4 {

namespace {

GtkWindow* newApplicationWindow(GtkApplication* application) {
  return GTK_WINDOW(gtk_application_window_new(application));
}

// Whether the desktop shows the application's menus itself (a global menu).
bool shellShowsMenubar() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings ||
      !g_object_class_find_property(G_OBJECT_GET_CLASS(settings), "gtk-shell-shows-menubar")) {
    return false;
  }
  gboolean shows = FALSE;
  g_object_get(settings, "gtk-shell-shows-menubar", &shows, nullptr);
  return shows;
}

ScreenArea screenArea(const GdkRectangle& rectangle) {
  return {rectangle.x, rectangle.y, rectangle.width, rectangle.height};
}

Monitor describeMonitor(GdkMonitor* monitor) {
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  GdkRectangle workArea = geometry;
  // Only X11 tells the part that panels and docks leave to windows.
  if (GDK_IS_X11_MONITOR(monitor)) {
    gdk_x11_monitor_get_workarea(monitor, &workArea);
  }
  return {screenArea(geometry), screenArea(workArea)};
}

// The widget's size with its borders and padding, which its content size leaves out: for the
// window, what it is as seen, without the shadow.
std::pair<int, int> outerSize(GtkWidget* widget) {
  graphene_rect_t bounds;
  if (!gtk_widget_compute_bounds(widget, widget, &bounds)) {
    return {gtk_widget_get_width(widget), gtk_widget_get_height(widget)};
  }
  return {static_cast<int>(bounds.size.width + 0.5f), static_cast<int>(bounds.size.height + 0.5f)};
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
    gtk_header_bar_set_show_title_buttons(GTK_HEADER_BAR(bar), TRUE);
    gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar),
                                         gtk::decorationLayout(description.styleMask).c_str());
    if (description.titleHidden) {
      gtk_header_bar_set_title_widget(GTK_HEADER_BAR(bar), gtk_label_new(nullptr));
    }
    // The menu bar goes into the title bar, which shows nothing else, so that the content is
    // the web view alone and the content size is the page's. A desktop that shows menus itself
    // keeps doing so.
    GMenuModel* menu = gtk_application_get_menubar(application);
    if (menu && !shellShowsMenubar()) {
      menuBar_ = gtk_popover_menu_bar_new_from_model(menu);
      gtk_header_bar_pack_start(GTK_HEADER_BAR(bar), menuBar_);
      gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);
    }
    addProgressBar(GTK_HEADER_BAR(bar));
    gtk_window_set_titlebar(window, bar);
    titleBar_ = bar;
  } else {
    gtk_window_set_decorated(window, FALSE);
  }

  // The toolkit's title, for the window list and the task bar; the bar itself shows none.
  gtk_window_set_title(window, description.title.c_str());

  setContentSize(gtk::points(description.contentWidth), gtk::points(description.contentHeight));
  // The toolkit's minimum is the window's, title bar included and shadow excluded.
  gtk_widget_set_size_request(GTK_WIDGET(window), gtk::points(description.minimumFrameWidth),
                              gtk::points(description.minimumFrameHeight));
}

WindowAdapter::~WindowAdapter() {
  if (!destroyed_) {
    gtk_window_destroy(window_.get());
  }
}

void WindowAdapter::watchSignals() {
  const auto changed = +[](WindowAdapter& self, GObject*, GParamSpec*) noexcept {
    self.report(FrameEvent::changed);
  };
  for (const char* property : {"notify::default-width", "notify::default-height",
                               "notify::maximized", "notify::fullscreened"}) {
    glib::connectWeak(window_.get(), property, weak_from_this(), changed);
  }
  // The surface tells every size the window manager gives the window; it exists from the
  // window's realisation on.
  glib::connectWeak(
      window_.get(), "realize", weak_from_this(),
      +[](WindowAdapter& self, GtkWidget*) noexcept { self.watchSurface(); });
  glib::connectWeak(
      window_.get(), "map", weak_from_this(),
      +[](WindowAdapter& self, GtkWidget*) noexcept { self.report(FrameEvent::changed); });
  // A menu the keyboard opened (the menu bar's key, a mnemonic) leaves the focus on the bar when
  // it closes: it goes back to the page, once any menu the user went on to has opened.
  glib::connectWeak(
      window_.get(), "notify::focus-widget", weak_from_this(),
      +[](WindowAdapter& self, GObject*, GParamSpec*) noexcept {
        if (!self.menuBar_ || !self.page_) {
          return;
        }
        auto* weak = new std::weak_ptr<WindowAdapter>(self.weak_from_this());
        g_idle_add_full(
            G_PRIORITY_DEFAULT_IDLE,
            +[](gpointer data) noexcept -> gboolean {
              if (auto owner = static_cast<std::weak_ptr<WindowAdapter>*>(data)->lock()) {
                owner->returnFocusFromMenuBar();
              }
              return G_SOURCE_REMOVE;
            },
            weak, +[](gpointer data) { delete static_cast<std::weak_ptr<WindowAdapter>*>(data); });
      });
  // The user's request to close goes to the handler first, which may keep the window; only a
  // window that goes on to close is told as closing.
  glib::connectWeak(
      window_.get(), "close-request", weak_from_this(),
      +[](WindowAdapter& self, GtkWindow*) noexcept -> gboolean {
        if (!self.closeAllowed()) {
          return TRUE;
        }
        self.report(FrameEvent::closing);
        return FALSE;
      });
  // Destroyed without being asked: told once, while it can still be read.
  glib::connectWeak(
      window_.get(), "destroy", weak_from_this(),
      +[](WindowAdapter& self, GtkWidget*) noexcept { self.windowDestroyed(); });
}

void WindowAdapter::watchSurface() {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_.get()));
  if (surfaceWatched_ || !surface) {
    return;
  }
  surfaceWatched_ = true;
  // The class the desktop entry names (GTK 4 would derive it from the program's name), before
  // the window is shown.
  if (GDK_IS_X11_SURFACE(surface)) {
    std::string name = applicationId;
    XClassHint hint{name.data(), name.data()};
    XSetClassHint(gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface)),
                  gdk_x11_surface_get_xid(surface), &hint);
  }
  const auto changed = +[](WindowAdapter& self, GObject*, GParamSpec*) noexcept {
    self.report(FrameEvent::changed);
  };
  for (const char* property : {"notify::width", "notify::height", "notify::state"}) {
    glib::connectWeak(surface, property, weak_from_this(), changed);
  }
}

namespace {

// Whether a menu of the bar is open.
bool menuOpen(GtkWidget* widget) {
  if (GTK_IS_POPOVER(widget) && gtk_widget_get_visible(widget)) {
    return true;
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (menuOpen(child)) {
      return true;
    }
  }
  return false;
}

}  // namespace

void WindowAdapter::returnFocusFromMenuBar() {
  GtkWindow* window = gtkWindow();
  GtkWidget* focus = window ? gtk_window_get_focus(window) : nullptr;
  if (!focus || !page_ || !menuBar_ || !gtk_widget_is_ancestor(focus, menuBar_) ||
      menuOpen(menuBar_)) {
    return;
  }
  gtk_widget_grab_focus(page_);
}

int WindowAdapter::titleBarHeight() const {
  if (!titleBar_ || !gtk_widget_get_visible(titleBar_) || gtk_window_is_fullscreen(window_.get())) {
    return 0;
  }
  if (const int height = gtk_widget_get_height(titleBar_); height > 0) {
    return height;
  }
  // Not laid out yet: what it asks for.
  int natural = 0;
  gtk_widget_measure(titleBar_, GTK_ORIENTATION_VERTICAL, -1, nullptr, &natural, nullptr, nullptr);
  return natural;
}

std::pair<int, int> WindowAdapter::chrome() const {
  // The window's borders and padding: the theme gives a window without a compositor a solid
  // border to grab; the shadow a composited window has is not part of its size.
  GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(window_.get()));
  GtkBorder border{};
  GtkBorder padding{};
  gtk_style_context_get_border(style, &border);
  gtk_style_context_get_padding(style, &padding);
  return {border.left + border.right + padding.left + padding.right,
          border.top + border.bottom + padding.top + padding.bottom + titleBarHeight()};
}

void WindowAdapter::setContentSize(int width, int height) {
  const auto [extraWidth, extraHeight] = chrome();
  gtk_window_set_default_size(window_.get(), width + extraWidth, height + extraHeight);
}

void WindowAdapter::setContentView(WebView& view) {
  auto* adapter = dynamic_cast<webkitgtk::WebViewAdapter*>(&view);
  GtkWindow* window = gtkWindow();
  if (!adapter || !window) {
    return;
  }
  if (!content_) {
    content_ = glib::adoptSunkGRef(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    gtk_box_append(GTK_BOX(content_.get()), findBar_.widget());
  }
  if (gtk_window_get_child(window) != content_.get()) {
    gtk_window_set_child(window, content_.get());
  }
  GtkWidget* page = adapter->widget();
  if (page_ && page_ != page && gtk_widget_get_parent(page_) == content_.get()) {
    gtk_box_remove(GTK_BOX(content_.get()), page_);
  }
  if (gtk_widget_get_parent(page) != content_.get()) {
    gtk_widget_set_hexpand(page, TRUE);
    gtk_widget_set_vexpand(page, TRUE);
    gtk_box_append(GTK_BOX(content_.get()), page);
  }
  page_ = page;
  gtk_widget_set_visible(page, TRUE);
  gtk_widget_grab_focus(page);
}

void WindowAdapter::center() {
  // GTK 4 places no window: the window manager does, where it places new windows.
}

std::optional<FrameReading> WindowAdapter::currentFrame() const {
  GtkWindow* window = gtkWindow();
  if (!window || !gtk_widget_get_mapped(GTK_WIDGET(window))) {
    return std::nullopt;
  }
  FrameReading reading;
  reading.frame.maximized = gtk_window_is_maximized(window);
  reading.fullScreen = gtk_window_is_fullscreen(window);
  GtkWidget* child = gtk_window_get_child(window);
  if (child && gtk_widget_get_width(child) > 0 && gtk_widget_get_height(child) > 0) {
    reading.frame.width = gtk_widget_get_width(child);
    reading.frame.height = gtk_widget_get_height(child);
    // The whole window as seen: title bar, borders and content, without the shadow.
    const auto [width, height] = outerSize(GTK_WIDGET(window));
    reading.visible = {0, 0, width, height};
  } else {
    // Shown but not laid out yet: the size it is being given.
    int width = 0;
    int height = 0;
    gtk_window_get_default_size(window, &width, &height);
    const auto [extraWidth, extraHeight] = chrome();
    reading.frame.width = std::max(width - extraWidth, 0);
    reading.frame.height = std::max(height - extraHeight, 0);
    reading.visible = {0, 0, width, height};
  }
  // Its place on the screen is unknown: only the sizes are meaningful.
  return reading;
}

bool WindowAdapter::positionsKnown() const {
  return false;
}

std::vector<Monitor> WindowAdapter::monitors() const {
  std::vector<Monitor> found;
  GtkWindow* window = gtkWindow();
  if (!window) {
    return found;
  }
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GListModel* all = gdk_display_get_monitors(display);
  // A shown window is on the monitor that holds most of it; before it is shown, the window
  // manager places it, on the first monitor as far as the toolkit can tell.
  glib::GRefPtr<GdkMonitor> first;
  if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
      surface && gtk_widget_get_mapped(GTK_WIDGET(window))) {
    first = glib::retainGRef(gdk_display_get_monitor_at_surface(display, surface));
  }
  const guint count = g_list_model_get_n_items(all);
  if (!first && count > 0) {
    first = glib::adoptGRef(GDK_MONITOR(g_list_model_get_item(all, 0)));
  }
  if (first) {
    found.push_back(describeMonitor(first.get()));
  }
  for (guint index = 0; index < count; ++index) {
    const auto monitor = glib::adoptGRef(GDK_MONITOR(g_list_model_get_item(all, index)));
    if (monitor.get() != first.get()) {
      found.push_back(describeMonitor(monitor.get()));
    }
  }
  return found;
}

void WindowAdapter::applyFrame(const WindowFrame& frame) {
  GtkWindow* window = gtkWindow();
  if (!window) {
    return;
  }
  // The position is left to the window manager.
  setContentSize(frame.width, frame.height);
  applyMaximized(frame.maximized);
}

}  // namespace quendrix::platform::gtk4
