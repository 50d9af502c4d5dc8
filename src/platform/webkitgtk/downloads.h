#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/web_view.h"

namespace quendrix::platform::webkitgtk {

// Hands every download of `view` to the delegate, which answers where the data goes. A download
// of no view, or of a view whose delegate has gone, is stopped: nothing is ever written unasked.
// Returns the handler on the context, for the view's owner to disconnect.
gulong answerDownloads(WebKitWebContext* context, WebKitWebView* view,
                       std::weak_ptr<WebViewDelegate> delegate);

}  // namespace quendrix::platform::webkitgtk
