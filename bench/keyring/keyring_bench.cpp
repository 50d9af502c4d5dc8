// Figures of the keychain store on real Secret Service providers, each next to a bare libsecret
// client that makes the same requests with one session: the time per request (sets and gets
// in turn), the migration's time per item next to the client's add-then-delete, and the worst
// request with a provider that never answers. Printed, never asserted.
//   keyring_bench [REQUESTS [ITEMS]]
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/integration/secret/secret_providers.h"

namespace {

using namespace quendrix;
using namespace quendrix::testing;

// The figure line a worker prints: "<mode> <count> <a> <b>".
struct Figure {
  double a = 0;
  double b = 0;
};

std::optional<Figure> run(const char* program, const std::string& mode, long count,
                          const runtime::Environment& environment) {
  ChildProcess worker(program, {mode, std::to_string(count)}, environment, {.keepInputOpen = true});
  auto line = worker.nextLine(std::chrono::seconds(600));
  const auto status = worker.waitForExit(std::chrono::seconds(60));
  if (!line || status != 0) {
    return std::nullopt;
  }
  std::istringstream in(*line);
  std::string name;
  long counted = 0;
  Figure figure;
  in >> name >> counted >> figure.a >> figure.b;
  return figure;
}

std::string shown(const std::optional<Figure>& figure) {
  if (!figure) {
    return "failed";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", figure->a);
  return text;
}

std::string ratio(const std::optional<Figure>& store, const std::optional<Figure>& bare) {
  if (!store || !bare || bare->a <= 0) {
    return "-";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", store->a / bare->a);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const long requests = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 400;
  const long items = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 100;
  std::printf("Keychain store on each Secret Service provider, next to a bare libsecret client\n");
  std::printf("(%ld requests, sets and gets in turn; migration of %ld old items)\n\n", requests,
              items);
  std::printf("%-14s %28s %38s\n", "", "ms per request", "migration, ms per item");
  std::printf("%-14s %9s %9s %8s   %9s %17s %8s\n", "provider", "store", "bare", "ratio", "store",
              "bare add+delete", "ratio");
  for (const auto kind :
       {ProviderKind::gnomeKeyring, ProviderKind::keepassxc, ProviderKind::kwallet}) {
    const std::string name = providerName(kind);
    if (auto missing = missingProvider(kind)) {
      std::printf("%-14s %s\n", name.c_str(), missing->c_str());
      continue;
    }
    auto provider = SecretProvider::make(kind);
    if (!provider->start() || (provider->peer().defaultLocked() != false && !provider->unlock())) {
      std::printf("%-14s did not start\n", name.c_str());
      continue;
    }
    const auto& environment = provider->environment();
    const auto bareRequests = run(KEYRING_BARE_CLIENT, "requests", requests, environment);
    const auto storeRequests = run(KEYRING_BENCH_STORE, "requests", requests, environment);
    // Both with the same old items in the keyring, which some providers write out whole on
    // every change.
    std::optional<Figure> bareItems;
    std::optional<Figure> storeItems;
    if (run(KEYRING_BARE_CLIENT, "seed", items, environment)) {
      bareItems = run(KEYRING_BARE_CLIENT, "migrate", items, environment);
      storeItems = run(KEYRING_BENCH_STORE, "migrate", items, environment);
    }
    std::printf("%-14s %9s %9s %8s   %9s %17s %8s\n", name.c_str(), shown(storeRequests).c_str(),
                shown(bareRequests).c_str(), ratio(storeRequests, bareRequests).c_str(),
                shown(storeItems).c_str(), shown(bareItems).c_str(),
                ratio(storeItems, bareItems).c_str());
  }

  SilentProvider silent;
  if (silent.session().started() && silent.start()) {
    const auto each = run(KEYRING_BENCH_STORE, "each", 8, silent.environment());
    if (each) {
      std::printf(
          "\nnever answering: first reply %.0f ms (after the migration's listing), "
          "worst request %.0f ms (bound 5000)\n",
          each->a, each->b);
    } else {
      std::printf("\nnever answering: failed\n");
    }
  }
  std::printf("\ntarget: store within 1.5 times the bare client\n");
  return 0;
}
