#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "runtime/process.h"
#include "tests/integration/secret/keyring_fixtures.h"
#include "tests/integration/secret/service_peer.h"
#include "tests/support/child_process.h"
#include "tests/support/current_environment.h"
#include "tests/support/line_reader.h"

namespace quendrix::testing {

// An X server of the test's own, so that the providers' dialogs and the keys typed into them
// meet no other test's windows.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", or empty when it did not start.
  const std::string& name() const { return name_; }
  // Waits up to `limit` for a visible window whose name contains `title`, then types `text`
  // (when given) and presses `key` in it, as a user answering a dialog would.
  bool answer(const std::string& title, const std::optional<std::string>& text,
              const std::string& key, std::chrono::seconds limit = std::chrono::seconds(15));
  // Whether a visible window's name contains `title`.
  bool showing(const std::string& title) const;

 private:
  runtime::Task task_;
  std::shared_ptr<runtime::Pipe> output_ = runtime::Pipe::make();
  std::unique_ptr<LineReader> reader_;
  std::string name_;
};

enum class ProviderKind { gnomeKeyring, keepassxc, kwallet };
std::string providerName(ProviderKind kind);
// Why a provider of this kind cannot run here (a program is missing), or nothing.
std::optional<std::string> missingProvider(ProviderKind kind);

// How the user answers a provider's unlock dialog.
enum class Answer { unlock, dismiss };

// A real Secret Service provider in a private session of its own, with its own display. Its
// data (keyring, database or wallet) outlives a kill, so that a restart finds it again.
class SecretProvider {
 public:
  static std::unique_ptr<SecretProvider> make(ProviderKind kind);
  virtual ~SecretProvider() = default;

  // Starts it and waits until its default collection answers.
  virtual bool start() = 0;
  // Ends it at once (SIGKILL) and waits until the name has no owner.
  void kill();
  // Stops or resumes the process (SIGSTOP, SIGCONT): it keeps the name and answers nothing.
  void pause();
  void resume();
  // Locks the default collection so that unlocking it asks the user, who will `answer`.
  virtual bool lock(Answer answer) = 0;
  // Gives that answer to the dialog the provider shows once unlocking was asked for.
  virtual bool answer(Answer answer) = 0;
  // The name of that dialog's window, or nothing when unlocking shows none.
  virtual std::optional<std::string> dialog(Answer answer) const = 0;
  // Unlocks the default collection again, answering whatever the provider asks.
  virtual bool unlock() = 0;
  // Readies it for a case that needs nothing of the cases before it.
  virtual bool fresh() { return true; }
  // Has it write what it holds to disk, for a provider that does not after every change.
  virtual bool persist() { return true; }

  bool owned() const { return session_->secretServiceOwned(); }
  const runtime::Environment& environment() const { return session_->environment(); }
  ServicePeer& peer() { return *peer_; }
  VirtualDisplay& display() { return display_; }

 protected:
  explicit SecretProvider(bool activation);
  virtual ChildProcess* process() const = 0;

  VirtualDisplay display_;
  std::unique_ptr<PrivateSession> session_;
  std::unique_ptr<ServicePeer> peer_;
};

// A program that owns org.freedesktop.secrets on a bus of its own and never answers a call.
class SilentProvider {
 public:
  SilentProvider();
  bool start();
  const runtime::Environment& environment() const { return session_.environment(); }
  PrivateSession& session() { return session_; }

 private:
  PrivateSession session_;
  std::unique_ptr<ChildProcess> program_;
};

// Polls for up to `limit`.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

}  // namespace quendrix::testing
