#pragma once

#include "platform/webkitgtk/webkit.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/web_view.h"

namespace quendrix::platform::webkitgtk {

// What a window offers its page beyond navigation and dialogs: the zoom wheel, notifications and
// their permission go to the delegate, held weakly; every other permission stays denied.
void connectPageServices(WebKitWebView* view, const std::weak_ptr<WebViewDelegate>& delegate);

// Spelling for every view of the context, with WebKit's suggestions in the context menu; off
// for no language.
void setSpellChecking(WebKitWebContext* context, const std::vector<std::string>& languages);

}  // namespace quendrix::platform::webkitgtk
