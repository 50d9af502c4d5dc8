#include "tests/integration/secret/secret_providers.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "tests/support/virtual_display.h"

namespace quendrix::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::optional<std::string> missingPrograms(const std::vector<std::string>& programs) {
  for (const auto& program : programs) {
    if (!findProgram(program) && !fs::exists(program)) {
      return program + " is missing (tools/install-deps installs it)";
    }
  }
  return std::nullopt;
}

// Unlocks the default collection through `peer` while the user answers the dialog.
bool unlockAnswering(SecretProvider& provider) {
  auto unlocked =
      std::async(std::launch::async, [&] { return provider.peer().unlockDefault(20s); });
  const bool answered = provider.answer(Answer::unlock);
  return unlocked.get() && answered;
}

class GnomeKeyringProvider final : public SecretProvider {
 public:
  // The keyring daemon's prompter is started through the bus when it is needed.
  GnomeKeyringProvider() : SecretProvider(true) {}

  bool start() override {
    return session_->startKeyring() && eventually([&] { return peer_->ready(); });
  }
  bool lock(Answer) override { return peer_->lockDefault(); }
  bool answer(Answer answer) override {
    if (answer == Answer::unlock) {
      return display_.answer(kTitle, std::string(kKeyringPassword), "Return");
    }
    return display_.answer(kTitle, std::nullopt, "Escape");
  }
  bool unlock() override { return unlockAnswering(*this); }
  std::optional<std::string> dialog(Answer) const override { return kTitle; }

 private:
  static constexpr const char* kTitle = "Unlock";
  ChildProcess* process() const override { return session_->keyring(); }
};

class KeePassXCProvider final : public SecretProvider {
 public:
  KeePassXCProvider() : SecretProvider(false) {}

  bool start() override {
    const fs::path root = session_->root();
    if (!fs::exists(database()) && !makeDatabase()) {
      return false;
    }
    // Saving after every change races with changes made meanwhile through the Secret Service
    // and ends KeePassXC 2.7.4 with a segmentation fault: the tests save when they need to.
    std::ofstream(root / "keepassxc.ini")
        << "[General]\nConfigVersion=2\nSingleInstance=false\nAutoSaveAfterEveryChange=false\n"
           "RememberLastDatabases=false\n\n"
           "[FdoSecrets]\nEnabled=true\nConfirmAccessItem=false\nConfirmDeleteItem=false\n"
           "NoConfirmDeleteItem=true\nShowNotification=false\n\n"
           "[GUI]\nShowTrayIcon=false\n";
    std::ofstream(root / "keepassxc.local.ini") << "";
    program_ = std::make_unique<ChildProcess>(
        "keepassxc",
        std::vector<std::string>{"--pw-stdin", "--config", (root / "keepassxc.ini").string(),
                                 "--localconfig", (root / "keepassxc.local.ini").string(),
                                 database().string()},
        environment(), ChildOptions{.input = std::string(kPassword) + "\n"});
    // The collection answers before the database is open: ready once it is unlocked too.
    return eventually([&] { return peer_->defaultLocked() == false; }, 30s);
  }
  bool lock(Answer) override { return peer_->lockDefault(); }
  bool answer(Answer answer) override {
    if (answer == Answer::unlock) {
      return display_.answer(kTitle, std::string(kPassword), "Return");
    }
    return display_.answer(kTitle, std::nullopt, "Escape");
  }
  std::optional<std::string> dialog(Answer) const override { return kTitle; }
  // A fresh start opens it unlocked (after saving what a restart would lose).
  bool unlock() override {
    persist();
    kill();
    return start();
  }
  // Saved as a user would, with Ctrl+S; done once the file has changed.
  bool persist() override {
    const auto before = fs::last_write_time(database());
    return display_.answer("secrets", std::nullopt, "ctrl+s") &&
           eventually([&] { return fs::last_write_time(database()) != before; });
  }
  // Each case gets a database and a process of its own.
  bool fresh() override {
    kill();
    fs::remove(database());
    return start();
  }

 private:
  static constexpr const char* kPassword = "a throwaway password";
  static constexpr const char* kTitle = "Unlock Database";

  fs::path database() const { return session_->root() / "secrets.kdbx"; }

  // A database whose root group is the one exposed to the Secret Service.
  bool makeDatabase() {
    const fs::path xml = session_->root() / "secrets.xml";
    std::ofstream(xml)
        << "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<KeePassFile>\n"
           "  <Meta>\n    <Generator>quendrix tests</Generator>\n"
           "    <DatabaseName>secrets</DatabaseName>\n    <CustomData>\n      <Item>\n"
           "        <Key>FDO_SECRETS_EXPOSED_GROUP</Key>\n"
           "        <Value>{00112233-4455-6677-8899-aabbccddeeff}</Value>\n"
           "      </Item>\n    </CustomData>\n  </Meta>\n  <Root>\n    <Group>\n"
           "      <UUID>ABEiM0RVZneImaq7zN3u/w==</UUID>\n      <Name>Root</Name>\n"
           "    </Group>\n  </Root>\n</KeePassFile>\n";
    const std::string password(kPassword);
    return runTool("keepassxc-cli",
                   {"import", "--set-password", "--decryption-time", "100", xml.string(),
                    database().string()},
                   environment(), password + "\n" + password + "\n")
               .exitStatus == 0;
  }

  ChildProcess* process() const override { return program_.get(); }
  std::unique_ptr<ChildProcess> program_;
};

class KWalletProvider final : public SecretProvider {
 public:
  static constexpr const char* kTitle = "KDE Wallet Service";

  KWalletProvider() : SecretProvider(false) {
    const fs::path config = session_->root() / "config";
    std::ofstream(config / "kwalletrc")
        << "[Wallet]\nEnabled=true\nFirst Use=false\nUse One Wallet=true\nPrompt on Open=false\n"
           "\n[org.freedesktop.secrets]\napiEnabled=true\n";
  }

  // The wallet is made and opened headlessly the first time; the daemon shows it as a
  // collection only after a restart, locked until a client unlocks it through a prompt, which
  // completes without a window while the wallet is open.
  bool start() override {
    if (!fs::exists(wallet())) {
      if (!startDaemon() || !openWallet() || !eventually([&] { return fs::exists(wallet()); })) {
        return false;
      }
      program_.reset();
    }
    return startDaemon() && openWallet() && eventually([&] { return peer_->ready(); });
  }
  bool lock(Answer answer) override {
    if (answer == Answer::unlock) {
      return persist() && start() && peer_->defaultLocked() == true;
    }
    // A closed wallet asks for its password, which no one here knows: only dismissing works.
    return kwallet("closeAllWallets", {}) && peer_->defaultLocked() == true;
  }
  bool answer(Answer answer) override {
    if (answer == Answer::unlock) {
      return true;
    }
    return display_.answer(kTitle, std::nullopt, "Escape");
  }
  std::optional<std::string> dialog(Answer answer) const override {
    if (answer == Answer::unlock) {
      return std::nullopt;
    }
    return kTitle;
  }
  bool unlock() override { return openWallet() && peer_->unlockDefault(); }
  // The daemon writes a wallet out when it closes it.
  bool persist() override { return kwallet("closeAllWallets", {}) && unlock(); }

 private:
  fs::path wallet() const { return session_->root() / "data" / "kwalletd" / "kdewallet.kwl"; }

  bool startDaemon() {
    // The one before has gone first: a second daemon would not get the name while it runs, and
    // the first would answer for it until it stops.
    program_.reset();
    program_ =
        std::make_unique<ChildProcess>("kwalletd5", std::vector<std::string>{}, environment());
    return eventually([&] {
      return runTool("dbus-send",
                     {"--session", "--print-reply", "--dest=org.kde.kwalletd5",
                      "/modules/kwalletd5", "org.kde.KWallet.isEnabled"},
                     environment())
                 .exitStatus == 0;
    });
  }
  bool kwallet(const std::string& method, const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"--session", "--print-reply", "--dest=org.kde.kwalletd5",
                                     "/modules/kwalletd5", "org.kde.KWallet." + method};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runTool("dbus-send", command, environment()).exitStatus == 0;
  }
  // Opens the wallet with a key of 56 bytes, as the desktop's login does.
  bool openWallet() {
    std::string key = "array:byte:";
    for (int i = 0; i < 56; ++i) {
      key += (i ? "," : "") + std::to_string(i);
    }
    return kwallet("pamOpen", {"string:kdewallet", key, "int32:0"});
  }

  ChildProcess* process() const override { return program_.get(); }
  std::unique_ptr<ChildProcess> program_;
};

}  // namespace

VirtualDisplay::VirtualDisplay() {
  task_.setExecutable(findProgram("Xvfb").value_or("Xvfb"));
  task_.setArguments(virtualDisplayArguments());
  task_.setEnvironment(environmentWith());
  task_.setStandardOutput(output_);
  task_.setStandardError(runtime::NullDevice{});
  reader_ = std::make_unique<LineReader>(*output_);
  if (task_.launch()) {
    return;
  }
  if (auto line = reader_->nextLine(10s); line && !line->empty()) {
    name_ = ":" + *line;
  }
}

VirtualDisplay::~VirtualDisplay() {
  task_.terminate();
  eventually([&] { return !task_.isRunning(); }, 5s);
  reader_.reset();
}

bool VirtualDisplay::answer(const std::string& title, const std::optional<std::string>& text,
                            const std::string& key, std::chrono::seconds limit) {
  const auto environment = environmentWith({{"DISPLAY", name_}});
  std::string window;
  if (!eventually(
          [&] {
            const auto found =
                runTool("xdotool", {"search", "--onlyvisible", "--name", title}, environment);
            window = found.output.substr(0, found.output.find('\n'));
            return found.exitStatus == 0 && !window.empty();
          },
          limit)) {
    return false;
  }
  // A dialog takes a moment after mapping before it reads keys.
  std::this_thread::sleep_for(300ms);
  runTool("xdotool", {"windowfocus", "--sync", window}, environment);
  if (text && runTool("xdotool", {"type", "--delay", "20", *text}, environment).exitStatus != 0) {
    return false;
  }
  return runTool("xdotool", {"key", key}, environment).exitStatus == 0;
}

bool VirtualDisplay::showing(const std::string& title) const {
  const auto found = runTool("xdotool", {"search", "--onlyvisible", "--name", title},
                             environmentWith({{"DISPLAY", name_}}));
  return found.exitStatus == 0 && !found.output.empty();
}

std::string providerName(ProviderKind kind) {
  switch (kind) {
    case ProviderKind::gnomeKeyring:
      return "gnome_keyring";
    case ProviderKind::keepassxc:
      return "keepassxc";
    case ProviderKind::kwallet:
      return "kwallet";
  }
  return "unknown";
}

std::optional<std::string> missingProvider(ProviderKind kind) {
  switch (kind) {
    case ProviderKind::gnomeKeyring:
      return missingPrograms(
          {"gnome-keyring-daemon", "/usr/libexec/gcr-prompter", "xdotool", "Xvfb"});
    case ProviderKind::keepassxc:
      return missingPrograms({"keepassxc", "keepassxc-cli", "xdotool", "Xvfb"});
    case ProviderKind::kwallet:
      return missingPrograms({"kwalletd5", "xdotool", "Xvfb"});
  }
  return std::nullopt;
}

std::unique_ptr<SecretProvider> SecretProvider::make(ProviderKind kind) {
  switch (kind) {
    case ProviderKind::gnomeKeyring:
      return std::make_unique<GnomeKeyringProvider>();
    case ProviderKind::keepassxc:
      return std::make_unique<KeePassXCProvider>();
    case ProviderKind::kwallet:
      return std::make_unique<KWalletProvider>();
  }
  return nullptr;
}

SecretProvider::SecretProvider(bool activation)
    : session_(std::make_unique<PrivateSession>(SessionOptions{activation, display_.name()})),
      peer_(std::make_unique<ServicePeer>(session_->address())) {}

void SecretProvider::kill() {
  if (auto* program = process()) {
    program->signal(SIGKILL);
  }
  eventually([&] { return !owned(); });
}

void SecretProvider::pause() {
  if (auto* program = process()) {
    program->signal(SIGSTOP);
  }
}

void SecretProvider::resume() {
  if (auto* program = process()) {
    program->signal(SIGCONT);
  }
}

SilentProvider::SilentProvider() : session_(SessionOptions{false, ""}) {}

bool SilentProvider::start() {
  program_ = std::make_unique<ChildProcess>(
      "/usr/bin/python3",
      std::vector<std::string>{QUENDRIX_SOURCE_DIR
                               "/tests/integration/secret/silent_secret_service.py"},
      session_.environment());
  return eventually([&] { return session_.secretServiceOwned(); });
}

}  // namespace quendrix::testing
