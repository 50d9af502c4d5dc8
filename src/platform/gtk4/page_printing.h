#pragma once

// Printing the page, the same on both toolkits.
#include "platform/gtk/page_printing.h"

namespace quendrix::platform::gtk4 {

using gtk::printPage;

}  // namespace quendrix::platform::gtk4
