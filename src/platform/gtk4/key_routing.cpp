#include "platform/gtk4/key_routing.h"

#include "platform/glib/glib_ptr.h"
#include "platform/glib/signal_closure.h"
#include "platform/gtk/menu_bar.h"

namespace quendrix::platform::gtk4 {

namespace {

struct Routing {
  glib::GRefPtr<GtkApplication> application;
  gtk::ActionsBeforeThePage first;
};

// The key as an accelerator matches it: lower case, with only the modifiers accelerators use.
// A layout without Latin letters still matches by the key's place on the first layout.
bool matches(GtkEventControllerKey* controller, guint keyval, guint keycode, GdkModifierType state,
             guint acceleratorKey, GdkModifierType acceleratorModifiers) {
  const GdkModifierType mask = gtk_accelerator_get_default_mod_mask();
  if ((state & mask) != (acceleratorModifiers & mask)) {
    return false;
  }
  if (gdk_keyval_to_lower(keyval) == acceleratorKey) {
    return true;
  }
  GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
  if (!event || gdk_event_get_event_type(event) != GDK_KEY_PRESS) {
    return false;
  }
  guint firstLayoutKey = 0;
  GdkDisplay* display = gdk_event_get_display(event);
  return gdk_display_translate_key(display, keycode, GdkModifierType(state & ~GDK_SHIFT_MASK), 0,
                                   &firstLayoutKey, nullptr, nullptr, nullptr) &&
         gdk_keyval_to_lower(firstLayoutKey) == acceleratorKey;
}

// The action of `names` whose accelerator the key is, if any.
const std::string* actionForKey(GtkApplication* application, const std::vector<std::string>& names,
                                GtkEventControllerKey* controller, guint keyval, guint keycode,
                                GdkModifierType state) {
  return gtk::actionForAccelerator(application, names, [&](guint key, GdkModifierType modifiers) {
    return matches(controller, keyval, keycode, state, key, modifiers);
  });
}

gboolean keyPressed(GtkEventControllerKey* controller, guint keyval, guint keycode,
                    GdkModifierType state, gpointer data) noexcept {
  const auto& routing = *static_cast<Routing*>(data);
  GtkApplication* application = routing.application.get();
  if (const std::string* action =
          actionForKey(application, *routing.first, controller, keyval, keycode, state)) {
    g_action_group_activate_action(G_ACTION_GROUP(application), action->c_str(), nullptr);
    return TRUE;
  }
  return FALSE;
}

// GTK 4 opens its own inspector, the toolkit's debugger, on these keys unless the user's
// settings turn them off; the shell's one inspector is the page's, and only when it is on. The
// application's accelerators, which come after, still hear them.
gboolean toolkitInspectorKey(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                             gpointer data) noexcept {
  const GdkModifierType modifiers = GdkModifierType(state & gtk_accelerator_get_default_mod_mask());
  const guint key = gdk_keyval_to_lower(keyval);
  if (modifiers != (GDK_CONTROL_MASK | GDK_SHIFT_MASK) || (key != GDK_KEY_i && key != GDK_KEY_d)) {
    return FALSE;
  }
  auto* application = static_cast<GtkApplication*>(data);
  const glib::GUniquePtr<gchar> accelerator(gtk_accelerator_name(key, modifiers));
  const glib::GUniquePtr<gchar*> actions(
      gtk_application_get_actions_for_accel(application, accelerator.get()));
  return !(actions && actions.get()[0]);
}

// The window's controller of that name; nothing when it has none.
glib::GRefPtr<GtkEventController> windowController(GtkWindow* window, const char* name) {
  const auto controllers = glib::adoptGRef(gtk_widget_observe_controllers(GTK_WIDGET(window)));
  const guint count = g_list_model_get_n_items(controllers.get());
  for (guint index = 0; index < count; ++index) {
    auto controller =
        glib::adoptGRef(GTK_EVENT_CONTROLLER(g_list_model_get_item(controllers.get(), index)));
    if (g_strcmp0(gtk_event_controller_get_name(controller.get()), name) == 0) {
      return controller;
    }
  }
  return {};
}

}  // namespace

void routeKeysToTheFocusFirst(GtkWindow* window, GtkApplication* application,
                              gtk::ActionsBeforeThePage first) {
  // A key that the page leaves does not reach the toolkit's inspector, whose keys the window's
  // own shortcuts hold.
  GtkEventController* inspectorKeys = gtk_event_controller_key_new();
  gtk_event_controller_set_static_name(inspectorKeys, "quendrix-no-toolkit-inspector");
  gtk_event_controller_set_propagation_phase(inspectorKeys, GTK_PHASE_BUBBLE);
  glib::connectSignal(inspectorKeys, "key-pressed", toolkitInspectorKey, application);
  gtk_widget_add_controller(GTK_WIDGET(window), inspectorKeys);
  // The toolkit runs the application's accelerators and the menu bar's key in the capture
  // phase, before the focused widget: they hear a key once it bubbles up instead, which a key
  // the web view keeps never does. The window's shortcut manager files the accelerators by the
  // phase they had when they came, so they come again.
  if (auto shortcuts = windowController(window, "gtk-application-shortcuts")) {
    gtk_widget_remove_controller(GTK_WIDGET(window), shortcuts.get());
    gtk_event_controller_set_propagation_phase(shortcuts.get(), GTK_PHASE_BUBBLE);
    gtk_widget_add_controller(GTK_WIDGET(window),
                              GTK_EVENT_CONTROLLER(g_object_ref(shortcuts.get())));
  }
  if (auto menuBarKey = windowController(window, "gtk-window-menubar-accel")) {
    gtk_event_controller_set_propagation_phase(menuBarKey.get(), GTK_PHASE_BUBBLE);
  }
  // The mnemonics (the menu bar's among them) are the window's managed shortcuts of the capture
  // phase, all heard through this one controller.
  if (auto mnemonics = windowController(window, "gtk-shortcut-manager-capture")) {
    gtk_event_controller_set_propagation_phase(mnemonics.get(), GTK_PHASE_BUBBLE);
  }
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_static_name(keys, "quendrix-keys-before-the-page");
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  glib::connectSignal(
      keys, "key-pressed", keyPressed,
      std::make_unique<Routing>(Routing{glib::retainGRef(application), std::move(first)}));
  gtk_widget_add_controller(GTK_WIDGET(window), keys);
}

}  // namespace quendrix::platform::gtk4
