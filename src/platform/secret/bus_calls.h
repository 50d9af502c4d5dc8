#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/glib/glib_ptr.h"

namespace quendrix::platform::secret {

// One method call on a bus peer.
struct MethodCall {
  std::string path;
  const char* interface = nullptr;
  const char* method = nullptr;
  GVariant* arguments = nullptr;  // floating, or nullptr; the call takes it
  const GVariantType* replyType = nullptr;
};

// Its reply, or the error in its place (a timeout among them).
struct MethodReply {
  glib::GUniquePtr<GVariant> value;
  glib::GUniquePtr<GError> error;

  bool timedOut() const;
};

// Sends every call to `destination` at once, each bounded by `timeout`, and iterates the
// thread-default main context until all have come back. The replies are in the calls' order.
std::vector<MethodReply> callAll(GDBusConnection* connection, const std::string& destination,
                                 std::vector<MethodCall> calls, std::chrono::milliseconds timeout);

// Iterates the thread-default main context until `done` holds or `limit` has passed; whether
// `done` held.
bool iterateUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Dispatches what is ready in the thread-default main context, without waiting.
void dispatchPending();

}  // namespace quendrix::platform::secret
