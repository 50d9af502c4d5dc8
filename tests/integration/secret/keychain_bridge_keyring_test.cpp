#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "keychain/keychain_bridge.h"
#include "platform/secret/secret_store.h"
#include "tests/integration/secret/keyring_fixtures.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

template <typename Condition>
bool eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

std::string request(int id, const std::string& op, const std::string& account) {
  return boost::json::serialize(boost::json::object{{"id", id}, {"op", op}, {"account", account}});
}

// Where an account of the bridge's service lies now: its items as the keyring holds them.
std::vector<KeyringItem> itemsOf(const std::string& account) {
  return keyringItems({{"service", "quendrix.app"}, {"account", account}});
}

bool onlyInDataProtection(const std::string& account, const std::string& value) {
  const auto items = itemsOf(account);
  return items.size() == 1 && items[0].schema == "app.quendrix.Key" &&
         items[0].label == "Quendrix key" && items[0].secret == value;
}

// Items that a Node keychain module left in the keyring reach the data-protection set: all of
// them when the bridge is attached, and one written later when the engine asks for it.
TEST(KeychainBridgeOnKeyring, LoginItemsMoveByMigrationAndByAGet) {
  if (auto missing = missingKeyringSession()) {
    FAIL() << *missing;
  }
  // Accounts of this run only: other suites share the session's keyring and the service.
  const std::string tag = uniqueService("bridge");
  const std::string early = "early-" + tag;
  const std::string late = "late-" + tag;
  const fs::path go = fs::temp_directory_path() / ("quendrix-go-" + tag);
  ASSERT_TRUE(secretToolStore("old", {"service", "quendrix.app", "account", early}, "early value"));

  auto bridge = keychain::KeychainBridge::create(platform::secret::makeSecretServiceStore());
  ChildProcess replies("/bin/sh",
                       {QUENDRIX_SOURCE_DIR "/tests/integration/secret/keychain_client.sh",
                        "wait:" + go.string(), request(1, "get", late), request(2, "get", early),
                        request(3, "delete", early), request(4, "delete", late)},
                       environmentWith(),
                       {.prepare = [&](runtime::Task& engine) { bridge->attach(engine); }});
  // However the test ends, the stand-in engine does not go on waiting.
  struct Release {
    ChildProcess& engine;
    fs::path go;
    ~Release() {
      std::ofstream(go).put('\n');
      engine.stop();
      fs::remove(go);
    }
  } release{replies, go};
  ASSERT_TRUE(replies.started());

  // The migration runs before any request has come.
  EXPECT_TRUE(eventually([&] { return onlyInDataProtection(early, "early value"); }))
      << "the migration did not move the item";

  ASSERT_TRUE(secretToolStore("old", {"service", "quendrix.app", "account", late}, "late value"));
  std::ofstream(go).put('\n');
  auto reply = replies.nextLine();
  ASSERT_TRUE(reply);
  EXPECT_EQ(boost::json::parse(*reply),
            boost::json::parse(R"({"id":1,"ok":true,"value":"late value"})"));
  EXPECT_TRUE(onlyInDataProtection(late, "late value")) << "the get did not move the item";

  reply = replies.nextLine();
  ASSERT_TRUE(reply);
  EXPECT_EQ(boost::json::parse(*reply),
            boost::json::parse(R"({"id":2,"ok":true,"value":"early value"})"));
  for (int id : {3, 4}) {
    reply = replies.nextLine();
    ASSERT_TRUE(reply);
    EXPECT_EQ(boost::json::parse(*reply),
              boost::json::parse(R"({"id":)" + std::to_string(id) + R"(,"ok":true})"));
  }
  EXPECT_TRUE(itemsOf(early).empty());
  EXPECT_TRUE(itemsOf(late).empty());
  EXPECT_FALSE(replies.nextLine()) << "the engine should have ended";
}

}  // namespace
}  // namespace quendrix::testing
