#pragma once

#include "runtime/process.h"

namespace quendrix::supervisor {

// Whether the end of the engine is shown as the stop message: only while the application runs;
// then always before its address is known (the starting page would otherwise stay for good),
// and afterwards for a signal or a non-zero exit status. Any end while quitting changes nothing.
bool showsStopMessage(bool applicationRunning, bool addressKnown, runtime::Termination termination);

}  // namespace quendrix::supervisor
