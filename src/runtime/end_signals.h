#pragma once

namespace quendrix::runtime {

// SIGTERM, SIGINT and SIGHUP, the requests to end, are held pending by every thread of the
// shell, so that no thread dies of one while the engine runs on, and each mode takes them
// where it chooses. The executable makes this the first thing the process does, before any
// library's constructor can start a thread (WebKitGTK's allocator does); threads started
// later inherit it. Children get them back: a task resets its signal mask, and GLib does for
// the processes it spawns. WebKitGTK's own processes start with them held; they end with the
// shell, through their connection to it.
void holdEndSignals();

// Takes a held request to end, if one has come.
bool takeEndSignal();

// A descriptor, open for the life of the process, that is readable while a request to end is
// held: a loop watches it and then takes the request. -1 when it cannot be made.
int endSignalDescriptor();

}  // namespace quendrix::runtime
