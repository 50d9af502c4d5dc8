#include "platform/webkitgtk/web_context.h"

#include <glib/gstdio.h>

#include <filesystem>

#include "platform/webkitgtk/web_process_setup.h"

namespace quendrix::platform::webkitgtk {

glib::GRefPtr<WebKitWebContext> createWebContext(const StoragePlaces& places) {
  auto manager = glib::adoptGRef(
      webkit_website_data_manager_new("base-data-directory", places.websiteData.c_str(),
                                      "base-cache-directory", places.cache.c_str(), nullptr));
  // Cookies live in memory unless given a file: a session's sign-in would not survive a restart.
  // They are accepted as WebKit's default policy accepts them.
  g_mkdir_with_parents(places.cookies.parent_path().c_str(), 0700);
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager.get()), places.cookies.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  auto context = glib::adoptGRef(webkit_web_context_new_with_website_data_manager(manager.get()));
  // The sandbox keeps its bus relay's socket in the runtime folder (the cache folder when the
  // session names none) and cannot start the web process when that folder is missing.
  g_mkdir_with_parents(places.runtime.c_str(), 0700);
  // Before the first web process starts; it cannot be turned on later.
  webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
  addSharedFolders(context.get());
  return context;
}

}  // namespace quendrix::platform::webkitgtk
