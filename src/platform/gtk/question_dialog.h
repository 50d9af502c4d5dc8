#pragma once

#include <gtk/gtk.h>

#include "platform/question.h"

namespace quendrix::platform::gtk {

// Asks the question in a message dialog modal to `parent` (none: a dialog of its own), opening
// on the default button and answered through its response signal.
Questions::Withdraw askInDialog(GtkWindow* parent, const Question& question,
                                Questions::Completion completion);

}  // namespace quendrix::platform::gtk
