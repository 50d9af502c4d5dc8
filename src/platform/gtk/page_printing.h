#pragma once

#include <webkit2/webkit2.h>

namespace quendrix::platform::gtk {

// Shows the print dialog for the view's page, modal to its window, and returns at once; when
// the user prints, WebKit prints the page with the chosen printer, settings and page setup.
void printPage(WebKitWebView* view);

}  // namespace quendrix::platform::gtk
