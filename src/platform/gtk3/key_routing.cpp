#include "platform/gtk3/key_routing.h"

#include "platform/glib/glib_ptr.h"
#include "platform/glib/signal_closure.h"
#include "platform/gtk/menu_bar.h"

namespace quendrix::platform::gtk3 {

namespace {

struct Routing {
  glib::GRefPtr<GtkApplication> application;
  gtk::ActionsBeforeThePage first;
};

// The key as an accelerator matches it: lower case, with only the modifiers accelerators use.
// A layout without Latin letters still matches by the key's place on the first layout.
bool matches(GdkEventKey* event, guint acceleratorKey, GdkModifierType acceleratorModifiers) {
  const GdkModifierType mask = gtk_accelerator_get_default_mod_mask();
  if ((event->state & mask) != static_cast<guint>(acceleratorModifiers & mask)) {
    return false;
  }
  if (gdk_keyval_to_lower(event->keyval) == acceleratorKey) {
    return true;
  }
  guint firstLayoutKey = 0;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
  return gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode,
                                             GdkModifierType(event->state & ~GDK_SHIFT_MASK), 0,
                                             &firstLayoutKey, nullptr, nullptr, nullptr) &&
         gdk_keyval_to_lower(firstLayoutKey) == acceleratorKey;
}

// The action of `names` whose accelerator the key is, if any.
const std::string* actionForKey(GtkApplication* application, const std::vector<std::string>& names,
                                GdkEventKey* event) {
  return gtk::actionForAccelerator(
      application, names,
      [&event](guint key, GdkModifierType modifiers) { return matches(event, key, modifiers); });
}

// The window's menu bar: the window's own or the one in its title bar.
GtkWidget* menuBarIn(GtkWidget* widget) {
  if (GTK_IS_MENU_BAR(widget)) {
    return gtk_widget_get_visible(widget) ? widget : nullptr;
  }
  if (!GTK_IS_CONTAINER(widget)) {
    return nullptr;
  }
  GtkWidget* found = nullptr;
  glib::GUniquePtr<GList> children(gtk_container_get_children(GTK_CONTAINER(widget)));
  for (GList* child = children.get(); child && !found; child = child->next) {
    found = menuBarIn(GTK_WIDGET(child->data));
  }
  return found;
}

// The toolkit's key for the menu bar (its "gtk-menu-bar-accel" setting) opens the first menu
// with its first item selected, so that the focus, and a screen reader, go into the menu.
bool openMenuBar(GtkWindow* window, GdkEventKey* event) {
  gchar* setting = nullptr;
  g_object_get(gtk_widget_get_settings(GTK_WIDGET(window)), "gtk-menu-bar-accel", &setting,
               nullptr);
  glib::GUniquePtr<gchar> accelerator(setting);
  guint key = 0;
  GdkModifierType modifiers = GdkModifierType(0);
  if (accelerator) {
    gtk_accelerator_parse(accelerator.get(), &key, &modifiers);
  }
  if (key == 0 || !matches(event, key, modifiers)) {
    return false;
  }
  GtkWidget* bar = nullptr;
  if (GtkWidget* titlebar = gtk_window_get_titlebar(window)) {
    bar = menuBarIn(titlebar);
  }
  if (!bar) {
    bar = menuBarIn(GTK_WIDGET(window));
  }
  if (!bar) {
    return false;
  }
  gtk_menu_shell_select_first(GTK_MENU_SHELL(bar), FALSE);
  g_signal_emit_by_name(bar, "move-current", GTK_MENU_DIR_CHILD);
  return true;
}

gboolean keyPressed(GtkWidget* widget, GdkEventKey* event, gpointer data) noexcept {
  const auto& routing = *static_cast<Routing*>(data);
  GtkWindow* window = GTK_WINDOW(widget);
  GtkApplication* application = routing.application.get();
  if (const std::string* action = actionForKey(application, *routing.first, event)) {
    g_action_group_activate_action(G_ACTION_GROUP(application), action->c_str(), nullptr);
    return TRUE;
  }
  // The web view answers at once and asks its page; a key the page leaves alone comes back
  // through the toolkit as a new press, which the web view then lets pass.
  if (gtk_window_propagate_key_event(window, event)) {
    return TRUE;
  }
  if (openMenuBar(window, event)) {
    return TRUE;
  }
  if (gtk_window_activate_key(window, event)) {
    return TRUE;
  }
  gtk_bindings_activate_event(G_OBJECT(window), event);
  return TRUE;
}

}  // namespace

void routeKeysToTheFocusFirst(GtkWindow* window, GtkApplication* application,
                              gtk::ActionsBeforeThePage first) {
  // Connected before the window's own handler, which runs last and never runs after this.
  glib::connectSignal(
      window, "key-press-event", keyPressed,
      std::make_unique<Routing>(Routing{glib::retainGRef(application), std::move(first)}));
}

}  // namespace quendrix::platform::gtk3
