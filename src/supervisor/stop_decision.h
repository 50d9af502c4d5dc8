#pragma once

#include <chrono>
#include <string>

#include "runtime/process.h"

namespace quendrix::supervisor {

// Whether the end of the engine is shown as the stop message: only while the application runs;
// then always before its address is known (the starting page would otherwise stay for good),
// and afterwards for a signal or a non-zero exit status. Any end while quitting changes nothing.
bool showsStopMessage(bool applicationRunning, bool addressKnown, runtime::Termination termination);

// How the engine ended, as the shell's log says it.
std::string endDescription(runtime::Termination termination);

// How long the engine and what it started have to end on their request before they are killed.
inline constexpr std::chrono::milliseconds engineGrace{3000};

}  // namespace quendrix::supervisor
