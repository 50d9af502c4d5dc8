#pragma once

#include <gio/gio.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/glib/glib_ptr.h"

namespace quendrix::testing {

// An item as a Secret Service holds it.
struct PeerItem {
  std::string path;
  std::string label;
  std::map<std::string, std::string> attributes;
  std::string secret;
};

// Another client of a Secret Service, on a bus connection of its own to `address`, with a
// plain session: how the tests look into a provider, write old items the way other programs
// do, and lock or unlock its default collection. Used from one thread.
class ServicePeer {
 public:
  explicit ServicePeer(const std::string& address);
  ~ServicePeer();
  ServicePeer(const ServicePeer&) = delete;
  ServicePeer& operator=(const ServicePeer&) = delete;

  // Whether the default collection answers, unlocked or not.
  bool ready();
  // How many unlocked items have these attributes.
  std::size_t count(const std::map<std::string, std::string>& attributes);
  // Every unlocked item with these attributes, with its secret; nothing is unlocked for it.
  std::vector<PeerItem> items(const std::map<std::string, std::string>& attributes);
  // A new item in the default collection, replacing one with the same attributes; runs the
  // prompts the provider asks for.
  bool createItem(const std::string& label, const std::map<std::string, std::string>& attributes,
                  const std::string& secret, const std::string& contentType = "text/plain");
  std::optional<bool> defaultLocked();
  bool lockDefault();
  // Asks to unlock the default collection and waits up to `limit` for the prompt's answer.
  bool unlockDefault(std::chrono::seconds limit = std::chrono::seconds(10));
  // The last call's error, for a failure's message.
  const std::string& lastError() const { return lastError_; }

 private:
  platform::glib::GUniquePtr<GVariant> call(const std::string& path, const char* interface,
                                            const char* method, GVariant* arguments,
                                            const GVariantType* replyType);
  bool session();
  std::optional<std::string> defaultCollection();
  // Runs a prompt; whether it completed undismissed.
  bool prompt(const std::string& path, std::chrono::seconds limit);

  std::string address_;
  platform::glib::GUniquePtr<GMainContext> context_;
  platform::glib::GRefPtr<GDBusConnection> bus_;
  std::string session_;
  std::string owner_;  // of the session
  std::string lastError_;
};

}  // namespace quendrix::testing
