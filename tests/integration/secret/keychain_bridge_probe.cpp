// keychain_bridge_probe [--prompt-limit=MS] REQUEST...
//
// Runs the keychain bridge with the Secret Service store on the session bus that its
// environment names (GLib picks the session bus once per process), and keychain_client.sh in
// place of the engine, which sends each argument as a request line ("wait:FILE" waits until
// FILE exists). Each reply goes to standard output as "<milliseconds> <reply>": the time since
// the previous reply, or since the engine started for the first one, which waits for the
// migration. --prompt-limit shortens the store's wait for a prompt's answer.

#include <chrono>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "keychain/keychain_bridge.h"
#include "platform/secret/secret_store.h"
#include "tests/support/child_process.h"
#include "tests/support/current_environment.h"
#include "tests/support/line_reader.h"

int main(int argc, char** argv) {
  using namespace quendrix;
  using Clock = std::chrono::steady_clock;
  std::vector<std::string> arguments{QUENDRIX_SOURCE_DIR
                                     "/tests/integration/secret/keychain_client.sh"};
  platform::secret::ServiceLimits limits;
  int first = 1;
  if (argc > 1 && std::string_view(argv[1]).starts_with("--prompt-limit=")) {
    limits.prompt = std::chrono::milliseconds(std::stol(argv[1] + 15));
    first = 2;
  }
  arguments.insert(arguments.end(), argv + first, argv + argc);

  auto bridge = keychain::KeychainBridge::create(platform::secret::makeSecretServiceStore(limits));
  runtime::Task engine;
  engine.setExecutable("/bin/sh");
  engine.setArguments(arguments);
  engine.setEnvironment(testing::environmentWith());
  auto output = runtime::Pipe::make();
  engine.setStandardOutput(output);
  testing::LineReader replies(*output);
  bridge->attach(engine);
  auto last = Clock::now();
  if (engine.launch()) {
    return 1;
  }
  while (auto reply = replies.nextLine(std::chrono::seconds(300))) {
    const auto now = Clock::now();
    std::cout << std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count() << ' '
              << *reply << std::endl;
    last = now;
  }
  return 0;
}
