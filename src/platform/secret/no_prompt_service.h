#pragma once

#include <libsecret/secret.h>

namespace quendrix::platform::secret {

// A SecretService whose prompts fail at once. The store runs unattended on a worker queue,
// where a prompt (to unlock a collection, say) would hold every later request until someone
// answered it.
GType noPromptServiceType();

}  // namespace quendrix::platform::secret
