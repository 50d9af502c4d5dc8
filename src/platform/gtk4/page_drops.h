#pragma once

#include "platform/webkitgtk/webkit.h"

namespace quendrix::platform::gtk4 {

// Files dragged onto the page from the desktop reach its drop events as files, with their
// names and contents, as they do in a browser: the engine itself hands a page no dropped file
// on this platform. A drop the page leaves to the view goes on to a file: navigation, which
// the navigation policy refuses. Heard by a drop target of its own that runs before the view's
// and leaves the drag and the drop to it.
void deliverDroppedFiles(WebKitWebView* view, WebKitUserContentManager* content);

}  // namespace quendrix::platform::gtk4
