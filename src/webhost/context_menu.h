#pragma once

#include <vector>

#include "platform/web_view.h"

namespace quendrix::webhost {

// The entries the page's context menu keeps: all but those that open a new window, since the
// page never gets one, and the inspector's only while inspection is on.
std::vector<platform::ContextMenuEntry> pageContextMenuEntries(bool inspection);

}  // namespace quendrix::webhost
