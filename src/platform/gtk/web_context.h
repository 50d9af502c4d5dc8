#pragma once

#include <webkit2/webkit2.h>

#include "platform/glib/glib_ptr.h"

namespace quendrix::platform::gtk {

// The context every web view of the application shares: web processes in the sandbox, website
// data and cache in the user's data and cache folders under "quendrix"; cookies kept
// there in an SQLite file.
glib::GRefPtr<WebKitWebContext> createWebContext();

}  // namespace quendrix::platform::gtk
