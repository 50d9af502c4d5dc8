#pragma once

#include <webkit2/webkit2.h>

#include "platform/glib/glib_ptr.h"
#include "platform/storage_places.h"

namespace quendrix::platform::webkitgtk {

// The context every web view of the application shares: web processes in the sandbox, website
// data, cache and cookies (an SQLite file) at the places given.
glib::GRefPtr<WebKitWebContext> createWebContext(const StoragePlaces& places);

}  // namespace quendrix::platform::webkitgtk
