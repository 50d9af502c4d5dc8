#pragma once

// The shell's message dialogs, the same on both toolkits.
#include "platform/gtk/message_dialog.h"

namespace quendrix::platform::gtk4 {

using gtk::focusDefaultResponse;
using gtk::makeMessageDialog;

}  // namespace quendrix::platform::gtk4
