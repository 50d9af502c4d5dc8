#pragma once

namespace quendrix::runtime {

// SIGTERM, SIGINT and SIGHUP, the requests to end, held pending for this thread and every
// thread started after it, so that a loop can end the way it chooses. Call before any thread
// is started. Children get them back: a task resets its signal mask.
void holdEndSignals();

// Takes a held request to end, if one has come.
bool takeEndSignal();

}  // namespace quendrix::runtime
