#include "platform/webkitgtk/web_context.h"

#include <glib/gstdio.h>

#include <filesystem>

#include "platform/webkitgtk/web_process_setup.h"

namespace quendrix::platform::webkitgtk {

namespace {

// Cookies live in memory unless given a file: a session's sign-in would not survive a restart.
// They are accepted as WebKit's default policy accepts them.
void keepCookies(WebKitCookieManager* cookies, const StoragePlaces& places) {
  g_mkdir_with_parents(places.cookies.parent_path().c_str(), 0700);
  webkit_cookie_manager_set_persistent_storage(cookies, places.cookies.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

}  // namespace

WebSession createWebSession(const StoragePlaces& places) {
  WebSession session;
#if GTK_MAJOR_VERSION >= 4
  session.network =
      glib::adoptGRef(webkit_network_session_new(places.websiteData.c_str(), places.cache.c_str()));
  keepCookies(webkit_network_session_get_cookie_manager(session.network.get()), places);
  session.context = glib::adoptGRef(webkit_web_context_new());
#else
  auto manager = glib::adoptGRef(
      webkit_website_data_manager_new("base-data-directory", places.websiteData.c_str(),
                                      "base-cache-directory", places.cache.c_str(), nullptr));
  keepCookies(webkit_website_data_manager_get_cookie_manager(manager.get()), places);
  session.context =
      glib::adoptGRef(webkit_web_context_new_with_website_data_manager(manager.get()));
  // Before the first web process starts; it cannot be turned on later. 6.0 always has it.
  webkit_web_context_set_sandbox_enabled(session.context.get(), TRUE);
#endif
  // The sandbox keeps its bus relay's socket in the runtime folder (the cache folder when the
  // session names none) and cannot start the web process when that folder is missing.
  g_mkdir_with_parents(places.runtime.c_str(), 0700);
  addSharedFolders(session.context.get());
  return session;
}

WebKitWebsiteDataManager* websiteDataOf(WebKitWebView* view) {
#if GTK_MAJOR_VERSION >= 4
  return webkit_network_session_get_website_data_manager(webkit_web_view_get_network_session(view));
#else
  return webkit_web_view_get_website_data_manager(view);
#endif
}

}  // namespace quendrix::platform::webkitgtk
