#pragma once

#include <libsecret/secret.h>

#include <optional>
#include <string>

#include "platform/glib/glib_ptr.h"

namespace quendrix::platform::secret {

// The Secret Service on the session bus, kept across calls and made again when its owner has
// changed. It never starts anything: without a usable session bus address nothing is
// connected (GLib would launch a bus of its own for a display), and a Secret Service name
// without an owner is left alone (the bus would activate a daemon for it).
//
// libsecret makes its service proxies on GLib's shared session bus connection only, so that is
// the connection used; GLib ends the process if that bus goes away, as for every GLib program.
class ServiceConnection {
 public:
  // `busAddress` is the session bus address as the environment gave it, or nothing.
  explicit ServiceConnection(std::optional<std::string> busAddress);
  ~ServiceConnection();
  ServiceConnection(const ServiceConnection&) = delete;
  ServiceConnection& operator=(const ServiceConnection&) = delete;

  // Brackets one store call on the calling thread: makes the connection's main context the
  // thread's default, so that what GLib delivers to the long-lived proxies lands there, and
  // dispatches whatever is pending on entry and exit. Calls must not overlap.
  class Call {
   public:
    explicit Call(ServiceConnection& connection);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // The service with a session for secrets, or nullptr when it cannot be reached.
    SecretService* service();
    // Drops the connection after an error, so that the next call connects afresh.
    void reset() { connection_.reset(); }

   private:
    ServiceConnection& connection_;
  };

 private:
  void dispatchPending();
  SecretService* service();
  void reset();
  std::optional<std::string> currentOwner();

  std::optional<std::string> busAddress_;
  platform::glib::GUniquePtr<GMainContext> context_;
  platform::glib::GRefPtr<GDBusConnection> bus_;
  platform::glib::GRefPtr<SecretService> service_;
  std::string owner_;
};

}  // namespace quendrix::platform::secret
