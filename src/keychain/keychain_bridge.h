#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keychain/keychain_reply.h"
#include "keychain/keychain_request.h"
#include "keychain/keychain_store.h"
#include "keychain/line_framer.h"
#include "runtime/pipe.h"
#include "runtime/process.h"
#include "runtime/serial_queue.h"

namespace quendrix::keychain {

class KeychainBridgeTestAccess;

// Connects one engine process to the keychain: request lines on the engine's standard error,
// reply lines on its standard input, each request run on the bridge's serial queue.
class KeychainBridge : public std::enable_shared_from_this<KeychainBridge> {
 public:
  // The store must be a real one; it is only ever called from the bridge's queue.
  static std::shared_ptr<KeychainBridge> create(std::shared_ptr<KeychainStore> store);
  ~KeychainBridge();
  KeychainBridge(const KeychainBridge&) = delete;
  KeychainBridge& operator=(const KeychainBridge&) = delete;

  // Before the launch: adds QUENDRIX_KEYCHAIN=app to the task's environment, takes its standard
  // input and error, starts listening and queues the migration. Once per bridge.
  void attach(runtime::Task& task);
  // Before attach: every line of the engine's standard error that is no request (its
  // diagnostics) goes to `handler`, on the reading thread. Request lines, however malformed,
  // never do: they may carry secrets.
  void setDiagnosticsHandler(std::function<void(std::string_view line)> handler) {
    diagnostics = std::move(handler);
  }

 private:
  friend class KeychainBridgeTestAccess;

  explicit KeychainBridge(std::shared_ptr<KeychainStore> store);

  // The channel, on the reading thread: frames one chunk and answers each request line in it.
  void receive(std::span<const std::byte> chunk);
  void answer(std::string_view line);
  // One request's operation, on the queue.
  void perform(const Request& request, Reply& reply);

  // Store operations, on the queue.
  ItemQuery base(const std::string& account, bool dataProtection) const;
  std::optional<std::string> copy(const std::string& account, bool dataProtection);
  bool set(const std::string& account, const std::string& value);
  Status remove(const std::string& account, bool dataProtection);

  // Moves the service's items out of the login item set; the first job on the queue.
  void migrateFromLoginKeychain();

  const std::string service = "quendrix.app";
  const std::shared_ptr<KeychainStore> store;
  const std::shared_ptr<runtime::Pipe> toEngine = runtime::Pipe::make();
  const std::shared_ptr<runtime::Pipe> fromEngine = runtime::Pipe::make();
  LineFramer buffer;                                  // touched only by receive
  std::function<void(std::string_view)> diagnostics;  // set before attach; then only receive
  // Declared after everything its jobs use, so that it stops first.
  runtime::SerialQueue queue{"com.quendrix.keychain"};
  bool migrated = false;  // touched only on the queue
};

}  // namespace quendrix::keychain
