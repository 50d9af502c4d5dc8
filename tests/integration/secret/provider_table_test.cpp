// The bridge with the Secret Service store on each real provider, as a new user would meet
// it: gnome-keyring, KeePassXC and KWallet, each in a private session of the test's own, and
// a provider that never answers. Each provider starts once and serves all of its cases.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <sstream>

#include "tests/integration/secret/secret_providers.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// No request waits longer outside prompts.
constexpr long kRequestBoundMs = 5000;
constexpr const char* kService = "quendrix.app";

std::string request(int id, const std::string& op, const std::string& account,
                    const std::optional<std::string>& value = std::nullopt) {
  boost::json::object object{{"id", id}, {"op", op}, {"account", account}};
  if (value) {
    object["value"] = *value;
  }
  return boost::json::serialize(object);
}

struct Reply {
  long milliseconds = 0;
  boost::json::value json;

  bool ok() const { return json.is_object() && json.at("ok") == true; }
  std::optional<std::string> value() const {
    if (!json.is_object() || !json.as_object().contains("value")) {
      return std::nullopt;
    }
    return std::string(json.at("value").as_string());
  }
};

// The bridge on the provider's bus in a process of its own, with these requests.
class BridgeRun {
 public:
  BridgeRun(const runtime::Environment& environment, const std::vector<std::string>& requests)
      : program_(KEYCHAIN_BRIDGE_PROBE, requests, environment, {.keepInputOpen = true}) {}

  std::optional<Reply> next(std::chrono::seconds limit = 120s) {
    auto line = program_.nextLine(limit);
    if (!line) {
      return std::nullopt;
    }
    Reply reply;
    const auto space = line->find(' ');
    reply.milliseconds = std::stol(line->substr(0, space));
    reply.json = boost::json::parse(line->substr(space + 1));
    return reply;
  }
  std::vector<Reply> all() {
    std::vector<Reply> replies;
    while (auto reply = next()) {
      replies.push_back(std::move(*reply));
    }
    return replies;
  }

 private:
  ChildProcess program_;
};

// A file whose existence lets keychain_client.sh go on past "wait:FILE".
class Gate {
 public:
  explicit Gate(const std::string& name)
      : path_(fs::temp_directory_path() / ("quendrix-gate-" + uniqueService(name))) {}
  ~Gate() {
    open();
    fs::remove(path_);
  }
  std::string wait() const { return "wait:" + path_.string(); }
  void open() const { std::ofstream(path_).put('\n'); }

 private:
  fs::path path_;
};

std::map<std::string, std::string> keyAttributes(const std::string& account) {
  return {{"service", kService}, {"account", account}, {"xdg:schema", "app.quendrix.Key"}};
}

std::map<std::string, std::string> genericAttributes(const std::string& account) {
  return {{"service", kService},
          {"account", account},
          {"xdg:schema", "org.freedesktop.Secret.Generic"}};
}

// Every item of the account, as (schema, secret).
std::vector<std::pair<std::string, std::string>> holdings(ServicePeer& peer,
                                                          const std::string& account) {
  std::vector<std::pair<std::string, std::string>> found;
  for (const auto& item : peer.items({{"service", kService}, {"account", account}})) {
    const auto schema = item.attributes.find("xdg:schema");
    found.emplace_back(schema == item.attributes.end() ? "" : schema->second, item.secret);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// One provider of each kind for the whole run, started by the first case that needs it and
// stopped after the last.
class Providers : public ::testing::Environment {
 public:
  static SecretProvider* get(ProviderKind kind) {
    auto& slot = providers_[kind];
    if (!slot) {
      slot = SecretProvider::make(kind);
      if (!slot->start()) {
        return nullptr;
      }
    }
    return slot.get();
  }
  void TearDown() override { providers_.clear(); }

 private:
  static inline std::map<ProviderKind, std::unique_ptr<SecretProvider>> providers_;
};
const auto* const providersEnvironment = ::testing::AddGlobalTestEnvironment(new Providers);

// Test-side time until the next reply, for replies that follow a wait of the engine's.
std::optional<Reply> timedNext(BridgeRun& run) {
  const auto start = std::chrono::steady_clock::now();
  auto reply = run.next();
  if (reply) {
    reply->milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
  }
  return reply;
}

class ProviderTable : public ::testing::TestWithParam<ProviderKind> {
 protected:
  static SecretProvider* provider(ProviderKind kind) { return Providers::get(kind); }

  void SetUp() override {
    if (auto missing = missingProvider(GetParam())) {
      FAIL() << *missing;
    }
    provider_ = provider(GetParam());
    ASSERT_TRUE(provider_) << providerName(GetParam()) << " did not start";
    ASSERT_TRUE(provider_->fresh());
    // A case that failed half-way may have left it stopped or locked.
    provider_->resume();
    if (!provider_->owned()) {
      ASSERT_TRUE(provider_->start());
    }
    if (provider_->peer().defaultLocked() != false) {
      ASSERT_TRUE(provider_->unlock());
    }
    tag_ = uniqueService(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::replace(tag_.begin(), tag_.end(), '/', '-');
  }

  ServicePeer& peer() { return provider_->peer(); }
  // Starts the provider again, after a kill unless `kill` is false, with its default
  // collection unlocked.
  bool restart(bool kill = true) {
    if (kill) {
      provider_->kill();
    }
    if (!provider_->start()) {
      return false;
    }
    return peer().defaultLocked() == false || provider_->unlock();
  }
  std::string account(const std::string& name) const { return name + "-" + tag_; }

  SecretProvider* provider_ = nullptr;
  std::string tag_;
};

TEST_P(ProviderTable, SetGetAndDeleteRoundTrip) {
  const std::vector<std::pair<std::string, std::string>> values = {
      {account("plain"), "a value"},
      {account("empty"), ""},
      {account("nul"), std::string("before\0after", 12)},
      {account("Grüße 🔑"), "Grüße, 🔑 ✓"},
      {account("large"), std::string(100 * 1024, 'v')},
  };
  std::vector<std::string> requests;
  int id = 0;
  for (const auto& [name, value] : values) {
    requests.push_back(request(++id, "set", name, value));
  }
  for (const auto& [name, value] : values) {
    requests.push_back(request(++id, "get", name));
  }
  requests.push_back(request(++id, "set", values[0].first, "changed"));
  requests.push_back(request(++id, "get", values[0].first));
  const Gate checked("round-trip");
  requests.push_back(checked.wait());
  for (const auto& [name, value] : values) {
    requests.push_back(request(++id, "delete", name));
  }
  requests.push_back(request(++id, "get", values[0].first));
  requests.push_back(request(++id, "delete", values[0].first));

  // Every session the store opens, seen on the bus; the peer opens its own first.
  peer().items({{"service", "none"}});
  ChildProcess monitor(findProgram("dbus-monitor").value_or("dbus-monitor"),
                       {"--address", provider_->environment().at("DBUS_SESSION_BUS_ADDRESS"),
                        "type='method_call',interface='org.freedesktop.Secret.Service',"
                        "member='OpenSession'"},
                       provider_->environment());
  ASSERT_TRUE(monitor.nextLine(10s)) << "dbus-monitor did not start";
  BridgeRun run(provider_->environment(), requests);
  for (std::size_t i = 0; i < values.size(); ++i) {
    auto reply = run.next();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->ok()) << "set " << values[i].first;
  }
  for (const auto& [name, value] : values) {
    auto reply = run.next();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->ok()) << "get " << name;
    EXPECT_EQ(reply->value(), value) << name;
  }
  auto reply = run.next();
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->ok());
  reply = run.next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->value(), "changed");

  // What the provider holds: one item of the key schema per account, byte for byte.
  for (const auto& [name, value] : values) {
    const auto items = peer().items(keyAttributes(name));
    ASSERT_EQ(items.size(), 1u) << name;
    EXPECT_EQ(items[0].label, "Quendrix key");
    EXPECT_EQ(items[0].secret, name == values[0].first ? "changed" : value) << name;
  }
  checked.open();
  for (std::size_t i = 0; i < values.size(); ++i) {
    reply = run.next();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->ok()) << "delete " << values[i].first;
  }
  reply = run.next();
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->ok()) << "the deleted account is still there";
  reply = run.next();
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->ok()) << "deleting an account that is gone";
  for (const auto& [name, value] : values) {
    EXPECT_TRUE(peer().items({{"service", kService}, {"account", name}}).empty()) << name;
  }
  // One session for the whole run, however many requests (libsecret asks for a plain one when
  // the encrypted one is refused).
  int sessions = 0;
  while (auto line = monitor.nextLine(1s)) {
    sessions += line->find("member=OpenSession") != std::string::npos ? 1 : 0;
  }
  EXPECT_GE(sessions, 1);
  EXPECT_LE(sessions, 2) << "the store opened a session for more than one call";
}

// Old items in the layout Node keychain modules write (schema org.freedesktop.Secret.Generic)
// move to the key schema before the first request is answered.
TEST_P(ProviderTable, OldItemsMoveBeforeTheFirstReply) {
  std::map<std::string, std::string> old;
  for (int i = 0; i < 6; ++i) {
    const std::string name = account("tool-" + std::to_string(i));
    old[name] = "written by secret-tool " + std::to_string(i);
    const auto attributes = genericAttributes(name);
    ASSERT_TRUE(secretToolStore(
        "old " + name,
        {"xdg:schema", attributes.at("xdg:schema"), "service", kService, "account", name},
        old[name], provider_->environment()));
  }
  // Values secret-tool cannot pass, written by another client of the service.
  old[account("nul")] = std::string("zero\0byte", 9);
  old[account("large")] = std::string(100 * 1024, 'w');
  old[account("Grüße")] = "ünïcödé";
  for (const auto& name : {account("nul"), account("large"), account("Grüße")}) {
    ASSERT_TRUE(peer().createItem("old " + name, genericAttributes(name), old[name]));
  }
  // Data that is not text stays where it is.
  const std::string binary = account("binary");
  ASSERT_TRUE(peer().createItem("old binary", genericAttributes(binary), "\xff\xfe",
                                "application/octet-stream"));

  // What the provider made of each value is what has to arrive (KWallet, for one, ends text
  // at a NUL).
  for (auto& [name, value] : old) {
    const auto items = peer().items(genericAttributes(name));
    ASSERT_EQ(items.size(), 1u) << name;
    value = items[0].secret;
  }
  const std::string first = old.begin()->first;
  BridgeRun run(provider_->environment(), {request(1, "get", first)});
  auto reply = run.next();
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->ok());
  EXPECT_EQ(reply->value(), old[first]);
  std::cout << providerName(GetParam()) << ": migration of " << old.size()
            << " items and one get in " << reply->milliseconds << " ms\n";
  for (const auto& [name, value] : old) {
    const std::vector<std::pair<std::string, std::string>> expected = {{"app.quendrix.Key", value}};
    EXPECT_EQ(holdings(peer(), name), expected) << name;
    const auto items = peer().items(keyAttributes(name));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].label, "Quendrix key");
  }
  const std::vector<std::pair<std::string, std::string>> untouched = {
      {"org.freedesktop.Secret.Generic", "\xff\xfe"}};
  EXPECT_EQ(holdings(peer(), binary), untouched);
}

// Killed in the middle of a migration, the provider loses no secret, and the same bridge
// finds the next provider by itself.
TEST_P(ProviderTable, KilledMidMigrationLosesNothing) {
  const std::map<std::string, std::string> keys = {{"service", kService},
                                                   {"xdg:schema", "app.quendrix.Key"}};
  const std::size_t before = peer().count(keys);
  std::map<std::string, std::string> old;
  for (int i = 0; i < 60; ++i) {
    const std::string name = account("old-" + std::to_string(i));
    old[name] = "value " + std::to_string(i);
    ASSERT_TRUE(peer().createItem("old", genericAttributes(name), old[name])) << peer().lastError();
  }
  // The old items are on disk once a restart finds them.
  ASSERT_TRUE(provider_->persist());
  ASSERT_TRUE(restart());
  for (const auto& [name, value] : old) {
    ASSERT_EQ(peer().count(genericAttributes(name)), 1u) << name;
  }
  const std::string last = old.rbegin()->first;
  const Gate killed("killed");
  const Gate restarted("restarted");
  BridgeRun run(provider_->environment(), {killed.wait(), request(1, "get", last), restarted.wait(),
                                           request(2, "get", last)});
  // Killed once a few items have moved.
  const bool moving = eventually([&] { return peer().count(keys) >= before + 3; }, 20s);
  provider_->kill();
  EXPECT_TRUE(moving) << "the migration did not start";
  killed.open();
  auto reply = timedNext(run);
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->ok());
  EXPECT_LT(reply->milliseconds, kRequestBoundMs);

  ASSERT_TRUE(restart(false));
  // kwalletd5 writes an item's attributes at once but its secret only when it next writes the
  // wallet out, so a kill can leave moved items without their secrets: a loss the Secret
  // Service gives a client no way to prevent. Every other provider must keep every value.
  const bool durable = GetParam() != ProviderKind::kwallet;
  std::size_t moved = 0;
  std::vector<std::string> lost;
  for (const auto& [name, value] : old) {
    const auto held = holdings(peer(), name);
    const bool kept = !held.empty() && std::all_of(held.begin(), held.end(), [&](const auto& item) {
      return item.second == value;
    });
    if (!kept) {
      lost.push_back(name);
      continue;
    }
    moved += held.front().first == "app.quendrix.Key" ? 1 : 0;
  }
  if (durable) {
    EXPECT_TRUE(lost.empty()) << lost.size() << " lost, " << lost.front();
  }
  restarted.open();
  reply = run.next();
  ASSERT_TRUE(reply);
  const bool lastKept = std::find(lost.begin(), lost.end(), last) == lost.end();
  if (lastKept) {
    EXPECT_TRUE(reply->ok()) << "the bridge did not find the restarted provider";
    EXPECT_EQ(reply->value(), old[last]);
  }
  std::cout << providerName(GetParam()) << ": " << moved << " of " << old.size()
            << " items had moved when it was killed, " << lost.size() << " lost\n";
}

// A provider that keeps its name but stops answering costs each request at most the bound,
// and has lost nothing once it answers again.
TEST_P(ProviderTable, ProviderThatStopsAnsweringCostsAtMostTheBound) {
  const std::string name = account("paused");
  ASSERT_TRUE(peer().createItem("Quendrix key", keyAttributes(name), "kept"));
  provider_->pause();
  std::vector<Reply> replies;
  {
    BridgeRun run(
        provider_->environment(),
        {request(1, "get", name), request(2, "set", name, "new"), request(3, "delete", name)});
    replies = run.all();
  }
  provider_->resume();
  ASSERT_EQ(replies.size(), 3u);
  for (const auto& reply : replies) {
    EXPECT_FALSE(reply.ok());
    EXPECT_LT(reply.milliseconds, kRequestBoundMs);
    std::cout << providerName(GetParam()) << ": not answering, reply in " << reply.milliseconds
              << " ms\n";
  }
  BridgeRun again(provider_->environment(), {request(1, "get", name)});
  auto reply = again.next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->value(), "kept") << "provider still running: " << provider_->owned();
}

// Unlocking goes through the service's prompt; the provider asks the user in a dialog of its
// own (KWallet with its wallet open asks nothing).
TEST_P(ProviderTable, LockedCollectionIsUnlockedThroughThePrompt) {
  const std::string name = account("locked");
  ASSERT_TRUE(peer().createItem("Quendrix key", keyAttributes(name), "kept"));
  ASSERT_TRUE(provider_->lock(Answer::unlock)) << peer().lastError();

  BridgeRun run(provider_->environment(),
                {request(1, "get", name), request(2, "set", name, "new"), request(3, "get", name)});
  EXPECT_TRUE(provider_->answer(Answer::unlock));
  const auto replies = run.all();
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0].value(), "kept");
  EXPECT_TRUE(replies[1].ok());
  EXPECT_EQ(replies[2].value(), "new");
  EXPECT_EQ(peer().defaultLocked(), false);
}

// A dismissed unlock fails the operation at once, is not asked again for the next requests,
// and changes nothing.
TEST_P(ProviderTable, DismissedUnlockFailsAndChangesNothing) {
  const std::string name = account("refused");
  ASSERT_TRUE(peer().createItem("Quendrix key", keyAttributes(name), "kept"));
  ASSERT_TRUE(provider_->lock(Answer::dismiss)) << peer().lastError();

  BridgeRun run(provider_->environment(), {request(1, "get", name), request(2, "set", name, "new"),
                                           request(3, "delete", name)});
  EXPECT_TRUE(provider_->answer(Answer::dismiss));
  const auto replies = run.all();
  ASSERT_EQ(replies.size(), 3u);
  for (const auto& reply : replies) {
    EXPECT_FALSE(reply.ok()) << boost::json::serialize(reply.json);
    std::cout << providerName(GetParam()) << ": dismissed, reply in " << reply.milliseconds
              << " ms\n";
  }
  // The first reply waited for the dialog; the others did not ask again.
  EXPECT_LT(replies[1].milliseconds, kRequestBoundMs);
  EXPECT_LT(replies[2].milliseconds, kRequestBoundMs);
  ASSERT_TRUE(provider_->unlock());
  EXPECT_EQ(holdings(peer(), name),
            (std::vector<std::pair<std::string, std::string>>{{"app.quendrix.Key", "kept"}}));
}

// Nobody answers in time: the operation fails at the prompt limit and the next requests do
// not ask again. The dialog stays with the user, and an answer given later unlocks the
// collection for the requests after it.
TEST_P(ProviderTable, UnansweredPromptFailsAtTheLimit) {
  const auto dialog = provider_->dialog(Answer::dismiss);
  ASSERT_TRUE(dialog);
  const std::string name = account("unanswered");
  ASSERT_TRUE(peer().createItem("Quendrix key", keyAttributes(name), "kept"));
  ASSERT_TRUE(provider_->lock(Answer::dismiss)) << peer().lastError();

  BridgeRun run(provider_->environment(),
                {"--prompt-limit=2000", request(1, "get", name), request(2, "set", name, "new")});
  EXPECT_TRUE(eventually([&] { return provider_->display().showing(*dialog); }, 15s))
      << "the provider showed no dialog";
  const auto replies = run.all();
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_FALSE(replies[0].ok());
  EXPECT_FALSE(replies[1].ok());
  EXPECT_LT(replies[1].milliseconds, kRequestBoundMs);
  EXPECT_TRUE(provider_->display().showing(*dialog));

  // A closed KWallet asks for a password no one here knows: it can only be dismissed.
  if (GetParam() == ProviderKind::kwallet) {
    EXPECT_TRUE(provider_->answer(Answer::dismiss));
    ASSERT_TRUE(provider_->unlock());
  } else {
    EXPECT_TRUE(provider_->answer(Answer::unlock));
    EXPECT_TRUE(eventually([&] { return peer().defaultLocked() == false; }));
  }
  BridgeRun again(provider_->environment(), {request(1, "get", name)});
  const auto reply = again.next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->value(), "kept");
}

// Every bridge opens a session of its own, and each one writes and reads through it what the
// provider holds (KWallet now and then derives another key from the exchange than the client).
TEST_P(ProviderTable, EverySessionWritesAndReadsThroughTheProvider) {
  const std::string name = account("sessions");
  constexpr int kSessions = 100;
  std::vector<std::string> failed;
  for (int i = 0; i < kSessions; ++i) {
    const std::string value = "value " + std::to_string(i);
    BridgeRun run(provider_->environment(),
                  {request(1, "set", name, value), request(2, "get", name)});
    const auto set = run.next();
    const auto got = run.next();
    if (!set || !set->ok() || !got || got->value() != value) {
      failed.push_back(std::to_string(i));
    }
  }
  EXPECT_TRUE(failed.empty()) << failed.size() << " of " << kSessions << " sessions failed, "
                              << failed.front();
  EXPECT_EQ(holdings(peer(), name),
            (std::vector<std::pair<std::string, std::string>>{
                {"app.quendrix.Key", "value " + std::to_string(kSessions - 1)}}));
}

INSTANTIATE_TEST_SUITE_P(Providers, ProviderTable,
                         ::testing::Values(ProviderKind::gnomeKeyring, ProviderKind::keepassxc,
                                           ProviderKind::kwallet),
                         [](const auto& info) { return providerName(info.param); });

// A program that owns the service's name and never answers: the migration and every request
// end within the bound, also once the store has rested and tries again.
TEST(SilentSecretService, EveryRequestEndsWithinTheBound) {
  if (!fs::exists("/usr/bin/python3")) {
    FAIL() << "python3 is missing (tools/install-deps installs it)";
  }
  SilentProvider silent;
  ASSERT_TRUE(silent.session().started());
  ASSERT_TRUE(silent.start());
  const Gate rested("rested");
  BridgeRun run(silent.environment(),
                {request(1, "get", "a"), request(2, "set", "a", "v"), request(3, "delete", "a"),
                 rested.wait(), request(4, "get", "a"), request(5, "set", "a", "v")});
  std::vector<Reply> replies;
  for (int i = 0; i < 3; ++i) {
    auto reply = run.next();
    ASSERT_TRUE(reply);
    replies.push_back(*reply);
  }
  // Past the store's rest after a timeout, the next call waits once more.
  std::this_thread::sleep_for(6s);
  rested.open();
  for (auto reply = timedNext(run); reply; reply = run.next()) {
    replies.push_back(*reply);
  }
  ASSERT_EQ(replies.size(), 5u);
  long worst = 0;
  for (const auto& reply : replies) {
    EXPECT_FALSE(reply.ok());
    EXPECT_LT(reply.milliseconds, kRequestBoundMs) << boost::json::serialize(reply.json);
    worst = std::max(worst, reply.milliseconds);
  }
  std::cout << "never answering: first reply (after the migration) in " << replies[0].milliseconds
            << " ms, worst request " << worst << " ms\n";
  EXPECT_TRUE(silent.session().secretServiceOwned());
}

}  // namespace
}  // namespace quendrix::testing
