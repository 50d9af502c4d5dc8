#pragma once

#include <chrono>

namespace quendrix::platform::secret {

// How long the store waits on the Secret Service. A provider that owns the service's name but
// never answers costs at most `call` per store call, and then nothing for `rest`.
struct ServiceLimits {
  // Each method call, and all the calls of one store operation together, prompts left out.
  std::chrono::milliseconds call{2000};
  // The same for listing every item of a service, which reads them all at once.
  std::chrono::milliseconds listing{5000};
  // A prompt, from asking for it to its answer; past that the operation fails.
  std::chrono::milliseconds prompt{60000};
  // After the service ran out of time, or an unlock was refused, calls fail at once this long
  // instead of waiting (or asking) again; a new owner of the name ends it early.
  std::chrono::milliseconds rest{5000};
};

}  // namespace quendrix::platform::secret
