#pragma once

#include "runtime/process.h"

namespace quendrix::supervisor {

// Whether the end of the engine is shown as the stop message: only while the application runs,
// and only for a signal or a non-zero exit status. A clean exit, or any end while quitting,
// changes nothing.
bool showsStopMessage(bool applicationRunning, runtime::Termination termination);

}  // namespace quendrix::supervisor
