#include "platform/gtk4/application_adapter.h"

#include "platform/gtk4/key_routing.h"
#include "platform/gtk4/page_drops.h"
#include "platform/gtk4/window_adapter.h"

namespace quendrix::platform::gtk4 {

ApplicationAdapter::ApplicationAdapter() : ApplicationLifecycle(deliverDroppedFiles) {}

std::shared_ptr<ApplicationAdapter> ApplicationAdapter::create() {
  std::shared_ptr<ApplicationAdapter> adapter(new ApplicationAdapter());
  adapter->connectSignals();
  return adapter;
}

void ApplicationAdapter::routeDialogKeys(GtkWindow* dialog) {
  routeKeysToTheFocusFirst(dialog, gtkApplication(), actionsBeforeThePage());
}

// GTK 4 has no close event to send: the window is destroyed, which tells it that it closes
// (its frame is saved) while it can still be read.
void ApplicationAdapter::closeAtOnce(GtkWindow* window) {
  gtk_window_destroy(window);
}

std::shared_ptr<Window> ApplicationAdapter::createWindow(const WindowDescription& description) {
  auto window = WindowAdapter::create(gtkApplication(), description);
  routeKeysToTheFocusFirst(window->gtkWindow(), gtkApplication(), actionsBeforeThePage());
  return window;
}

}  // namespace quendrix::platform::gtk4
