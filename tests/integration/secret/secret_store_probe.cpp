// secret_store_probe SERVICE OPERATION...
//
// Runs store calls in a process of its own, so that each run meets the session bus its
// environment names (GLib picks the session bus once per process). One line per operation on
// standard output: "<operation> <status> <milliseconds>[ <data>]". Operations:
//   add:ACCOUNT:VALUE  update:ACCOUNT:VALUE  copy:ACCOUNT  remove:ACCOUNT   (data-protection set)
//   copy-login:ACCOUNT  remove-login:ACCOUNT  list                          (login set)
//   wait    reads one line from standard input before going on
// The values are a test's throwaway data.

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "platform/secret/secret_store.h"

namespace {

using quendrix::keychain::Bytes;
using quendrix::keychain::ItemQuery;
using quendrix::keychain::Status;

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    const auto end = text.find(':', start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) {
      return parts;
    }
    start = end + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    return 2;
  }
  const std::string service = argv[1];
  const auto store = quendrix::platform::secret::makeSecretServiceStore();
  for (int i = 2; i < argc; ++i) {
    const std::string operation = argv[i];
    const auto parts = split(operation);
    const std::string& verb = parts[0];
    const std::string account = parts.size() > 1 ? parts[1] : "";
    const std::string value = parts.size() > 2 ? parts[2] : "";
    const ItemQuery dataProtection{service, account, true};
    const ItemQuery login{service, account, std::nullopt};
    if (verb == "wait") {
      std::string line;
      if (!std::getline(std::cin, line)) {
        return 1;
      }
      std::cout << "wait 0 0" << std::endl;
      continue;
    }

    const auto start = std::chrono::steady_clock::now();
    Status status = -1;
    std::string data;
    Bytes bytes;
    if (verb == "add") {
      status = store->add({dataProtection, Bytes(value.begin(), value.end()), "Quendrix key"});
    } else if (verb == "update") {
      status = store->updateData(dataProtection, Bytes(value.begin(), value.end()));
    } else if (verb == "copy" || verb == "copy-login") {
      status = store->copyData(verb == "copy" ? dataProtection : login, bytes);
      data.assign(bytes.begin(), bytes.end());
    } else if (verb == "remove" || verb == "remove-login") {
      status = store->remove(verb == "remove" ? dataProtection : login);
    } else if (verb == "list") {
      std::vector<quendrix::keychain::ListedItem> items;
      status = store->listLoginItems(service, items);
      data = std::to_string(items.size());
    } else {
      return 2;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::cout << verb << ' ' << status << ' ' << elapsed.count();
    if (!data.empty()) {
      std::cout << ' ' << data;
    }
    std::cout << std::endl;
  }
  return 0;
}
