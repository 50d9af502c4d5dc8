#pragma once

namespace quendrix::runtime {

// Ends the process now with `status`, without running destructors or exit handlers: for the
// moment when everything that must outlive the process has been written and handed on, and
// tearing the toolkits down would only keep the user waiting. A leak-checking build checks
// for leaks first, as it does at an ordinary exit.
[[noreturn]] void endProcessNow(int status);

}  // namespace quendrix::runtime
