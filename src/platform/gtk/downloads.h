#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/web_view.h"

namespace quendrix::platform::gtk {

// Hands every download of `view` to the delegate, which answers where the data goes. A download
// whose view has no delegate is stopped: nothing is ever written unasked. Returns the handler
// on the view's context, for the view's owner to disconnect.
gulong answerDownloads(WebKitWebContext* context, WebKitWebView* view,
                       std::weak_ptr<WebViewDelegate> delegate);

}  // namespace quendrix::platform::gtk
