#pragma once

#include "platform/glib/glib_ptr.h"
#include "platform/storage_places.h"
#include "platform/webkitgtk/webkit.h"

namespace quendrix::platform::webkitgtk {

// What every web view of the application shares: the web context (web processes in the
// sandbox) and where website data, cache and cookies (an SQLite file) live, at the places
// given. On WebKitGTK 6.0 the latter is a network session, which also starts the downloads.
struct WebSession {
  glib::GRefPtr<WebKitWebContext> context;
#if GTK_MAJOR_VERSION >= 4
  glib::GRefPtr<WebKitNetworkSession> network;
#endif
  explicit operator bool() const { return static_cast<bool>(context); }
};

WebSession createWebSession(const StoragePlaces& places);

// The website data of the view's session.
WebKitWebsiteDataManager* websiteDataOf(WebKitWebView* view);

}  // namespace quendrix::platform::webkitgtk
