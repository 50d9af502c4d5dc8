#include "platform/gtk3/page_drops.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/glib/glib_ptr.h"
#include "platform/glib/signal_closure.h"
#include "platform/gtk/dropped_files.h"

namespace quendrix::platform::gtk3 {

namespace {

constexpr const char* pathsKey = "quendrix-dropped-paths";
constexpr const char* seenKey = "quendrix-drag-seen";

using Paths = std::vector<std::filesystem::path>;

gboolean dragMotion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint,
                    gpointer) noexcept {
  // A new drag carries no files until its list of addresses says so.
  if (!g_object_get_data(G_OBJECT(context), seenKey)) {
    g_object_set_data(G_OBJECT(context), seenKey, GINT_TO_POINTER(1));
    gtk::tellPageOfDrag(WEBKIT_WEB_VIEW(widget), false);
  }
  return FALSE;  // the view goes on with the drag
}

void dragDataReceived(GtkWidget* widget, GdkDragContext* context, gint, gint,
                      GtkSelectionData* data, guint, guint, gpointer) noexcept {
  glib::GUniquePtr<gchar*> uris(gtk_selection_data_get_uris(data));
  // A drag that starts in this application is the page's own, whose addresses its script may
  // have written: it names no file the page could not read already.
  if (!uris || gtk_drag_get_source_widget(context)) {
    return;
  }
  auto paths = std::make_unique<Paths>();
  for (gchar** uri = uris.get(); *uri; ++uri) {
    // Only local files; other addresses stay the drag's plain data.
    if (glib::GUniquePtr<gchar> file{g_filename_from_uri(*uri, nullptr, nullptr)}) {
      paths->emplace_back(file.get());
    }
  }
  const bool carries = !paths->empty();
  g_object_set_data_full(
      G_OBJECT(context), pathsKey, paths.release(),
      +[](gpointer held) { delete static_cast<Paths*>(held); });
  gtk::tellPageOfDrag(WEBKIT_WEB_VIEW(widget), carries);
}

gboolean dragDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint,
                  gpointer) noexcept {
  const auto* paths = static_cast<const Paths*>(g_object_get_data(G_OBJECT(context), pathsKey));
  if (!paths || paths->empty()) {
    return FALSE;
  }
  gtk::tellPageOfDrop(WEBKIT_WEB_VIEW(widget), *paths);
  return FALSE;  // the view delivers the drop
}

}  // namespace

void deliverDroppedFiles(WebKitWebView* view, WebKitUserContentManager* content) {
  gtk::addDropReceiver(content);
  glib::connectSignal(view, "drag-motion", dragMotion);
  glib::connectSignal(view, "drag-data-received", dragDataReceived);
  glib::connectSignal(view, "drag-drop", dragDrop);
}

}  // namespace quendrix::platform::gtk3
