#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keychain/keychain_store.h"
#include "runtime/process.h"
#include "tests/support/child_process.h"
#include "tests/support/current_environment.h"

namespace quendrix::testing {

// Why a keyring test cannot run, or nothing: the session bus and the tools it needs.
std::optional<std::string> missingKeyringSession();

// A service name no other test uses, so that suites sharing the session's keyring stay apart.
std::string uniqueService(const std::string& purpose);

keychain::Bytes bytesOf(const std::string& text);
std::string textOf(const keychain::Bytes& bytes);

// An item as the Secret Service holds it, read back with libsecret's own calls.
struct KeyringItem {
  std::string label;
  std::optional<std::string> schema;  // the "xdg:schema" attribute
  std::optional<std::string> account;
  std::string secret;
};

// Every readable item that has these attributes, on the test session's keyring.
std::vector<KeyringItem> keyringItems(const std::map<std::string, std::string>& attributes);

// `secret-tool store --label=LABEL NAME VALUE...` with the secret on its standard input: how a
// Node keychain module's items look to the Secret Service.
inline constexpr const char* kKeyringPassword = "a throwaway password";

bool secretToolStore(const std::string& label, const std::vector<std::string>& attributes,
                     const std::string& secret,
                     const runtime::Environment& environment = environmentWith());
// `secret-tool clear NAME VALUE...`: removes every item with these attributes.
void secretToolClear(const std::vector<std::string>& attributes,
                     const runtime::Environment& environment = environmentWith());

struct SessionOptions {
  // The standard session configuration, on which the keyring daemon and its prompter are
  // activatable; otherwise a bus that starts nothing by itself.
  bool activation = true;
  // The X display of the session's programs; none by default.
  std::string display;
};

// A session bus of the test's own in a temporary folder, with its own home and XDG folders,
// and a keyring daemon when asked.
class PrivateSession {
 public:
  explicit PrivateSession(SessionOptions options = {});
  ~PrivateSession();
  PrivateSession(const PrivateSession&) = delete;
  PrivateSession& operator=(const PrivateSession&) = delete;

  bool started() const { return started_; }
  const std::string& address() const { return address_; }
  const std::filesystem::path& root() const { return root_; }
  // The session's environment: its bus and its own home, data and runtime folders.
  const runtime::Environment& environment() const { return environment_; }

  // Starts the keyring daemon with the login keyring unlocked (made on first start) and waits
  // until it owns the Secret Service name.
  bool startKeyring();
  void stopKeyring();
  ChildProcess* keyring() const { return keyring_.get(); }
  bool secretServiceOwned() const;
  // Ends the bus itself, as when the session's bus daemon dies.
  void stopBus();
  // Locks the login collection, as a screen lock or a "lock keyring" command would.
  bool lockLoginCollection() const;

 private:
  std::filesystem::path root_;
  std::string address_;
  runtime::Environment environment_;
  std::unique_ptr<ChildProcess> bus_;
  std::unique_ptr<ChildProcess> keyring_;
  bool started_ = false;
};

}  // namespace quendrix::testing
