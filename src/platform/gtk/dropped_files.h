#pragma once

#include <filesystem>
#include <vector>

#include "platform/webkitgtk/webkit.h"

namespace quendrix::platform::gtk {

// Files dragged onto the page from the desktop reach its drop events as files, with their
// names and contents, as they do in a browser: the engine itself hands a page no dropped file
// on this platform. The skin hears the drag and tells the page through these.

// Adds the page's end, in the page's own world before its scripts.
void addDropReceiver(WebKitUserContentManager* content);

// A drag over the page, which carries local files or not.
void tellPageOfDrag(WebKitWebView* view, bool carriesFiles);

// The drop of these local files: each that is a regular file the shell can read reaches the
// page, as long as the drop stays within its limit.
void tellPageOfDrop(WebKitWebView* view, const std::vector<std::filesystem::path>& files);

}  // namespace quendrix::platform::gtk
