#include "platform/gtk4/page_drops.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/glib/glib_ptr.h"
#include "platform/glib/signal_closure.h"
#include "platform/gtk/dropped_files.h"

namespace quendrix::platform::gtk4 {

namespace {

constexpr const char* pathsKey = "quendrix-dropped-paths";

using Paths = std::vector<std::filesystem::path>;

// The drop's files, once read, for the view that reads them.
struct FileRead {
  glib::GRefPtr<WebKitWebView> view;
};

void filesRead(GObject* source, GAsyncResult* result, gpointer data) noexcept {
  const auto read = glib::takeFromCallback<FileRead>(data);
  GdkDrop* drop = GDK_DROP(source);
  glib::GErrorSlot error;
  const GValue* value = gdk_drop_read_value_finish(drop, result, error.out());
  if (!value || !G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) {
    return;  // gone, or no files after all: the drag stays one without them
  }
  auto paths = std::make_unique<Paths>();
  for (auto* item = static_cast<GSList*>(g_value_get_boxed(value)); item; item = item->next) {
    // Only local files; other addresses stay the drag's plain data.
    if (glib::GUniquePtr<gchar> path{g_file_get_path(G_FILE(item->data))}) {
      paths->emplace_back(path.get());
    }
  }
  const bool carries = !paths->empty();
  g_object_set_data_full(
      G_OBJECT(drop), pathsKey, paths.release(),
      +[](gpointer held) { delete static_cast<Paths*>(held); });
  gtk::tellPageOfDrag(read->view.get(), carries);
}

WebKitWebView* viewOf(GtkDropTargetAsync* target) {
  return WEBKIT_WEB_VIEW(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(target)));
}

// Hears a drag of files from elsewhere, and reads their list; any other drag it leaves alone
// from the start, to the view's own target only.
gboolean accept(GtkDropTargetAsync* target, GdkDrop* drop, gpointer) noexcept {
  WebKitWebView* view = viewOf(target);
  // A new drag carries no files until its list of files says so.
  gtk::tellPageOfDrag(view, false);
  // A drag that starts in this application is the page's own, whose addresses its script may
  // have written: it names no file the page could not read already.
  if (gdk_drop_get_drag(drop)) {
    return FALSE;
  }
  GdkContentFormats* formats = gdk_content_formats_union_deserialize_gtypes(
      gdk_content_formats_ref(gdk_drop_get_formats(drop)));
  const bool files = gdk_content_formats_contain_gtype(formats, GDK_TYPE_FILE_LIST);
  gdk_content_formats_unref(formats);
  if (!files) {
    return FALSE;
  }
  gdk_drop_read_value_async(
      drop, GDK_TYPE_FILE_LIST, G_PRIORITY_DEFAULT, nullptr, filesRead,
      glib::releaseToCallback(std::make_unique<FileRead>(FileRead{glib::retainGRef(view)})));
  return TRUE;
}

// No say in the drag as it enters or moves: the view's own target has it.
GdkDragAction noSay(GtkDropTargetAsync*, GdkDrop*, double, double, gpointer) noexcept {
  return GdkDragAction(0);
}

gboolean dropped(GtkDropTargetAsync* target, GdkDrop* drop, double, double, gpointer) noexcept {
  const auto* paths = static_cast<const Paths*>(g_object_get_data(G_OBJECT(drop), pathsKey));
  if (paths && !paths->empty()) {
    gtk::tellPageOfDrop(viewOf(target), *paths);
  }
  return FALSE;  // the view delivers the drop
}

}  // namespace

void deliverDroppedFiles(WebKitWebView* view, WebKitUserContentManager* content) {
  gtk::addDropReceiver(content);
  GtkDropTargetAsync* target = gtk_drop_target_async_new(nullptr, GdkDragAction(GDK_ACTION_ALL));
  // Before the view's own target, which hears the drop after it.
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);
  gtk_event_controller_set_name(GTK_EVENT_CONTROLLER(target), "quendrix-dropped-files");
  glib::connectSignal(target, "accept", accept);
  glib::connectSignal(target, "drag-enter", noSay);
  glib::connectSignal(target, "drag-motion", noSay);
  glib::connectSignal(target, "drop", dropped);
  gtk_widget_add_controller(GTK_WIDGET(view), GTK_EVENT_CONTROLLER(target));
}

}  // namespace quendrix::platform::gtk4
