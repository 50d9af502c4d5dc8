#pragma once

#include "platform/webkitgtk/webkit.h"

#include <memory>

#include "platform/web_view.h"
#include "platform/webkitgtk/web_context.h"

namespace quendrix::platform::webkitgtk {

// Hands every download of `view` to the delegate, which answers where the data goes. A download
// of no view, or of a view whose delegate has gone, is stopped: nothing is ever written unasked.
// Returns the handler on `source`, for the view's owner to disconnect.
gulong answerDownloads(GObject* source, WebKitWebView* view,
                       std::weak_ptr<WebViewDelegate> delegate);

// What starts the session's downloads: its web context on 4.1, its network session on 6.0.
GObject* downloadSource(const WebSession& session);

}  // namespace quendrix::platform::webkitgtk
