#pragma once

#include "platform/webkitgtk/webkit.h"

namespace quendrix::platform::gtk3 {

// Files dragged onto the page from the desktop reach its drop events as files, with their
// names and contents, as they do in a browser: the engine itself hands a page no dropped file
// on this platform. A drop the page leaves to the view goes on to a file: navigation, which
// the navigation policy refuses. Connected before the view's own drop handling, which runs
// after it.
void deliverDroppedFiles(WebKitWebView* view, WebKitUserContentManager* content);

}  // namespace quendrix::platform::gtk3
