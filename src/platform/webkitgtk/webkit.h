#pragma once

// WebKitGTK as this build has it: 4.1 on GTK 3, 6.0 on GTK 4; and the few calls whose form
// differs between the two. Every file of the adapters includes WebKit through here.

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>
#include <string>

#if GTK_MAJOR_VERSION >= 4
#include <webkit/webkit.h>
#else
#include <webkit2/webkit2.h>
#endif

#include "platform/glib/glib_ptr.h"

namespace quendrix::platform::webkitgtk {

#if GTK_MAJOR_VERSION >= 4
// A download's destination: 6.0 takes the file's path, absolute.
inline std::optional<std::string> downloadDestination(const std::filesystem::path& file) {
  return file.is_absolute() ? std::optional<std::string>(file.string()) : std::nullopt;
}
// What a script message handler's signal carries.
using ScriptMessage = JSCValue;
inline JSCValue* scriptMessageValue(JSCValue* message) {
  return message;
}
inline void registerScriptMessageHandler(WebKitUserContentManager* manager, const char* name,
                                         const char* world) {
  webkit_user_content_manager_register_script_message_handler(manager, name, world);
}
// Takes the view out of the widget that holds it.
inline void detachWidget(GtkWidget* widget) {
  GtkWidget* parent = gtk_widget_get_parent(widget);
  if (!parent) {
    return;
  }
  if (GTK_IS_BOX(parent)) {
    gtk_box_remove(GTK_BOX(parent), widget);
  } else if (GTK_IS_WINDOW(parent)) {
    gtk_window_set_child(GTK_WINDOW(parent), nullptr);
  } else {
    gtk_widget_unparent(widget);
  }
}
// Detaches the view and disposes of it now, whoever still holds a reference.
inline void destroyWidget(GtkWidget* widget) {
  detachWidget(widget);
  g_object_run_dispose(G_OBJECT(widget));
}
#else
// 4.1 takes the file's URI.
inline std::optional<std::string> downloadDestination(const std::filesystem::path& file) {
  glib::GUniquePtr<gchar> uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
  return uri ? std::optional<std::string>(uri.get()) : std::nullopt;
}
using ScriptMessage = WebKitJavascriptResult;
inline JSCValue* scriptMessageValue(WebKitJavascriptResult* message) {
  return webkit_javascript_result_get_js_value(message);
}
inline void registerScriptMessageHandler(WebKitUserContentManager* manager, const char* name,
                                         const char* world) {
  webkit_user_content_manager_register_script_message_handler_in_world(manager, name, world);
}
inline void detachWidget(GtkWidget* widget) {
  if (GtkWidget* parent = gtk_widget_get_parent(widget)) {
    gtk_container_remove(GTK_CONTAINER(parent), widget);
  }
}
inline void destroyWidget(GtkWidget* widget) {
  gtk_widget_destroy(widget);
}
#endif

}  // namespace quendrix::platform::webkitgtk
