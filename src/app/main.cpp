#include <string>
#include <vector>

#include "app/agent_mode.h"
#include "app/run_mode.h"
#include "platform/bundle.h"
#include "platform/desktop.h"
#include "platform/pipe.h"
#include "platform/process.h"
#include "platform/secret/secret_store.h"

int main(int argc, char** argv) {
  using namespace quendrix;
  platform::ensureStandardStreamsOpen();
  platform::ignoreBrokenPipeSignal();
  const std::vector<std::string> arguments(argv, argv + argc);
  if (app::chooseRunMode(arguments) == app::RunMode::agent) {
    return app::runAgentMode(platform::resourceFolder(), platform::homeFolder(),
                             secret::makeSecretServiceStore());
  }
  return platform::runDesktopApplication(arguments);
}
