#pragma once

#include "platform/webkitgtk/webkit.h"

#include <string>

namespace quendrix::platform::gtk {

// Shows the print dialog for the view's page, modal to its window, and returns at once; when
// the user prints, WebKit prints the page with the chosen printer, settings and page setup, on
// white paper. Print to File proposes `fileName` in the user's documents folder, else the home
// folder.
void printPage(WebKitWebView* view, const std::string& fileName);

}  // namespace quendrix::platform::gtk
