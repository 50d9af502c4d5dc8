/*
 * Prepares the surroundings of the keyring tests and looks at what a keyring holds without going
 * through the code under test. The free functions check for tools, store and clear items with
 * secret-tool, and read items back through libsecret. PrivateSession builds a throwaway folder,
 * derives an environment from it, and runs a bus and, on request, a keyring daemon in that
 * environment. The bus has to outlive the daemon, because starting and stopping the daemon are
 * both confirmed by asking the bus who owns the service name.
 */
#include "tests/integration/secret/keyring_fixtures.h"

#include <libsecret/secret.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/glib/glib_ptr.h"

namespace quendrix::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Polls for up to ten seconds.
template <typename Condition>
bool eventually(Condition condition) {
  // The limit covers only the polling: a condition that itself blocks is not interrupted, so a
  // call can last longer than this.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) {
      return true;
    }
    std::this_thread::sleep_for(50ms);
  }
  // One last check, so that a condition that became true during the final sleep, or a slow earlier
  // check, still counts.
  return condition();
}

// Attributes are a flat list of alternating names and values, as secret-tool expects: label "old"
// with {"service", "s"} gives store, --label=old, service, s.
std::vector<std::string> storeArguments(const std::string& label,
                                        const std::vector<std::string>& attributes) {
  std::vector<std::string> arguments{"store", "--label=" + label};
  arguments.insert(arguments.end(), attributes.begin(), attributes.end());
  return arguments;
}

}  // namespace

// Reports only the first thing missing, the bus before the tools. An empty address counts as
// unset.
std::optional<std::string> missingKeyringSession() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) {
    return "no session bus (DBUS_SESSION_BUS_ADDRESS is not set): run the keyring tests inside "
           "the test session, e.g. tools/test-session -- ctest --test-dir build/<dir> -L keyring";
  }
  for (const char* tool : {"secret-tool", "dbus-send", "dbus-daemon", "gnome-keyring-daemon"}) {
    if (!findProgram(tool)) {
      return std::string(tool) + " is missing (tools/install-deps)";
    }
  }
  return std::nullopt;
}

// The process id keeps parallel test processes apart and the counter keeps calls within one
// process apart: the first call with "gate" in process 4242 gives quendrix.test.gate.4242.0.
std::string uniqueService(const std::string& purpose) {
  static std::atomic<int> counter = 0;
  return "quendrix.test." + purpose + "." + std::to_string(::getpid()) + "." +
         std::to_string(counter++);
}

keychain::Bytes bytesOf(const std::string& text) {
  return keychain::Bytes(text.begin(), text.end());
}

std::string textOf(const keychain::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Searches the bus of the test process itself, not that of a PrivateSession. An unreachable
// service and a search without matches both give an empty list.
std::vector<KeyringItem> keyringItems(const std::map<std::string, std::string>& attributes) {
  std::vector<KeyringItem> found;
  platform::glib::GErrorSlot error;
  auto service = platform::glib::adoptGRef(
      secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error.out()));
  if (!service) {
    return found;
  }
  // The table frees its keys and values with g_free, so it must be given g_strdup copies and not
  // pointers into the map.
  platform::glib::GUniquePtr<GHashTable> table(
      g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
  for (const auto& [name, value] : attributes) {
    g_hash_table_insert(table.get(), g_strdup(name.c_str()), g_strdup(value.c_str()));
  }
  // Without SECRET_SEARCH_ALL only one match would come back, and without
  // SECRET_SEARCH_LOAD_SECRETS the items would carry no secret. Nothing is unlocked here, so a
  // locked item is listed with an empty secret.
  auto items = platform::glib::adoptObjectList<SecretItem>(secret_service_search_sync(
      service.get(), nullptr, table.get(),
      SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, error.out()));
  for (const auto& item : items) {
    KeyringItem entry;
    platform::glib::GUniquePtr<gchar> label(secret_item_get_label(item.get()));
    entry.label = label ? label.get() : "";
    platform::glib::GUniquePtr<GHashTable> itemAttributes(secret_item_get_attributes(item.get()));
    if (auto* schema = g_hash_table_lookup(itemAttributes.get(), "xdg:schema")) {
      entry.schema = static_cast<const char*>(schema);
    }
    if (auto* account = g_hash_table_lookup(itemAttributes.get(), "account")) {
      entry.account = static_cast<const char*>(account);
    }
    if (SecretValue* value = secret_item_get_secret(item.get())) {
      gsize length = 0;
      const gchar* bytes = secret_value_get(value, &length);
      // Copied by length, since a secret may contain NUL bytes, and before the unref below, since
      // the bytes belong to the value.
      entry.secret.assign(bytes, length);
      secret_value_unref(value);
    }
    found.push_back(std::move(entry));
  }
  return found;
}

bool secretToolStore(const std::string& label, const std::vector<std::string>& attributes,
                     const std::string& secret, const runtime::Environment& environment) {
  return runTool("secret-tool", storeArguments(label, attributes), environment, secret)
             .exitStatus == 0;
}

void secretToolClear(const std::vector<std::string>& attributes,
                     const runtime::Environment& environment) {
  std::vector<std::string> arguments{"clear"};
  arguments.insert(arguments.end(), attributes.begin(), attributes.end());
  runTool("secret-tool", arguments, environment);
}

PrivateSession::PrivateSession(SessionOptions options) {
  root_ = fs::temp_directory_path() / uniqueService("private-session");
  // Process ids are reused, so a run that was cut short may have left a folder of this name.
  fs::remove_all(root_);
  for (const char* folder : {"home", "data", "config", "cache", "runtime"}) {
    fs::create_directories(root_ / folder);
  }
  // XDG_RUNTIME_DIR has to be accessible to its owner alone.
  fs::permissions(root_ / "runtime", fs::perms::owner_all);
  address_ = "unix:path=" + (root_ / "runtime" / "bus").string();
  // The empty entries keep the desktop's own display and keyring daemon out of the session.
  environment_ = environmentWith({{"HOME", (root_ / "home").string()},
                                  {"XDG_DATA_HOME", (root_ / "data").string()},
                                  {"XDG_CONFIG_HOME", (root_ / "config").string()},
                                  {"XDG_CACHE_HOME", (root_ / "cache").string()},
                                  {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
                                  {"TMPDIR", (root_ / "runtime").string()},
                                  {"DBUS_SESSION_BUS_ADDRESS", address_},
                                  {"GNOME_KEYRING_CONTROL", ""},
                                  {"DISPLAY", options.display},
                                  {"WAYLAND_DISPLAY", ""},
                                  {"XAUTHORITY", ""}});
  // With --nofork the daemon stays the direct child that bus_ holds, instead of detaching from it.
  std::vector<std::string> arguments{"--nofork", "--nopidfile"};
  if (options.activation) {
    arguments.insert(arguments.end(), {"--session", "--address=" + address_});
  } else {
    // The session bus's rules without any service directory: nothing is activatable.
    const auto config = root_ / "bus.conf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the daemon reads it.
    std::ofstream(config)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n  <type>session</type>\n  <listen>"
        << address_
        << "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n"
           "</busconfig>\n";
    arguments.push_back("--config-file=" + config.string());
  }
  bus_ = std::make_unique<ChildProcess>("dbus-daemon", arguments, environment_);
  // A bus that never answers does not throw; it leaves started() false for the test to check.
  started_ = eventually([&] {
    return runTool("dbus-send",
                   {"--bus=" + address_, "--print-reply", "--dest=org.freedesktop.DBus",
                    "/org/freedesktop/DBus", "org.freedesktop.DBus.GetId"},
                   environment_)
               .exitStatus == 0;
  });
}

// The order matters: stopping the keyring still asks the bus, and both daemons use the folder that
// goes last.
PrivateSession::~PrivateSession() {
  stopKeyring();
  bus_.reset();
  fs::remove_all(root_);
}

// The data folder survives a restart, so the same password unlocks the login keyring made on the
// first start.
bool PrivateSession::startKeyring() {
  stopKeyring();
  keyring_ = std::make_unique<ChildProcess>(
      "gnome-keyring-daemon",
      std::vector<std::string>{"--foreground", "--unlock", "--components=secrets"}, environment_,
      ChildOptions{.input = kKeyringPassword});
  return eventually([&] { return secretServiceOwned(); });
}

void PrivateSession::stopKeyring() {
  if (!keyring_) {
    return;
  }
  keyring_.reset();
  // Waits for the name to be released, or startKeyring() could take the old owner for the new
  // daemon. If the bus is gone the query fails, which counts as released.
  eventually([&] { return !secretServiceOwned(); });
}

void PrivateSession::stopBus() {
  stopKeyring();
  bus_.reset();
}

// The bus answers NameHasOwner itself, so asking does not activate a keyring daemon.
bool PrivateSession::secretServiceOwned() const {
  const auto run = runTool("dbus-send",
                           {"--bus=" + address_, "--print-reply=literal",
                            "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"},
                           environment_);
  return run.exitStatus == 0 && run.output.find("true") != std::string::npos;
}

// True means that the service answered the call without an error; whether the collection is now
// locked is not checked.
bool PrivateSession::lockLoginCollection() const {
  return runTool("dbus-send",
                 {"--bus=" + address_, "--print-reply", "--dest=org.freedesktop.secrets",
                  "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                  "array:objpath:/org/freedesktop/secrets/collection/login"},
                 environment_)
             .exitStatus == 0;
}

}  // namespace quendrix::testing
