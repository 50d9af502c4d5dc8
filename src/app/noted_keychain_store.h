#pragma once

#include <memory>
#include <string>
#include <vector>

#include "keychain/keychain_store.h"
#include "platform/shell_log.h"

namespace quendrix::app {

// A keychain store that tells the log, once, that no keychain can be reached; every call goes
// to the store it wraps unchanged. Called, like every store, from the bridge's queue alone.
class NotedKeychainStore final : public keychain::KeychainStore {
 public:
  NotedKeychainStore(std::shared_ptr<keychain::KeychainStore> store,
                     std::shared_ptr<platform::ShellLog> log)
      : store_(std::move(store)), log_(std::move(log)) {}

  keychain::Status copyData(const keychain::ItemQuery& query, keychain::Bytes& data) override {
    return noted(store_->copyData(query, data));
  }
  keychain::Status updateData(const keychain::ItemQuery& query,
                              const keychain::Bytes& data) override {
    return noted(store_->updateData(query, data));
  }
  keychain::Status add(const keychain::NewItem& item) override { return noted(store_->add(item)); }
  keychain::Status remove(const keychain::ItemQuery& query) override {
    return noted(store_->remove(query));
  }
  keychain::Status listLoginItems(const std::string& service,
                                  std::vector<keychain::ListedItem>& items) override {
    return noted(store_->listLoginItems(service, items));
  }

 private:
  keychain::Status noted(keychain::Status status);

  const std::shared_ptr<keychain::KeychainStore> store_;
  const std::shared_ptr<platform::ShellLog> log_;
  bool told_ = false;
};

}  // namespace quendrix::app
