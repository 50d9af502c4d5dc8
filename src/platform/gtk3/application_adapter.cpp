/*
 * Creates the application object and its windows, and gives windows and dialogs the same key
 * routing, fed from one shared list of actions.
 */
#include "platform/gtk3/application_adapter.h"

#include "platform/gtk3/key_routing.h"
#include "platform/gtk3/page_drops.h"
#include "platform/gtk3/window_adapter.h"

namespace quendrix::platform::gtk3 {

ApplicationAdapter::ApplicationAdapter() : ApplicationLifecycle(deliverDroppedFiles) {}

std::shared_ptr<ApplicationAdapter> ApplicationAdapter::create() {
  // Signals are connected only once the shared_ptr owns the adapter: inside the constructor
  // shared_from_this() would not work yet.
  std::shared_ptr<ApplicationAdapter> adapter(new ApplicationAdapter());
  adapter->connectSignals();
  return adapter;
}

void ApplicationAdapter::routeDialogKeys(GtkWindow* dialog) {
  routeKeysToTheFocusFirst(dialog, gtkApplication(), actionsBeforeThePage());
}

// Closes the window as the close button does: it hears delete-event (and saves its frame) and
// is destroyed.
void ApplicationAdapter::closeAtOnce(GtkWindow* window) {
  GtkWidget* widget = GTK_WIDGET(window);
  // A window not yet realized has no GdkWindow to name in the event, so it is destroyed without
  // one.
  if (GdkWindow* surface = gtk_widget_get_window(widget)) {
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    // gdk_event_free drops a reference to this window, so the event needs its own.
    event->any.window = GDK_WINDOW(g_object_ref(surface));
    event->any.send_event = TRUE;
    gtk_widget_event(widget, event);
    gdk_event_free(event);
  }
  // The handler's answer is ignored, so it cannot keep the window open.
  gtk_widget_destroy(widget);
}

std::shared_ptr<Window> ApplicationAdapter::createWindow(const WindowDescription& description) {
  auto window = WindowAdapter::create(gtkApplication(), description);
  routeKeysToTheFocusFirst(window->gtkWindow(), gtkApplication(), actionsBeforeThePage());
  return window;
}

}  // namespace quendrix::platform::gtk3
