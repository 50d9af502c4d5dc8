#include "app/app_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/app_delegate.h"
#include "app/command_line.h"
#include "app/instance.h"
#include "app/linux/rendering.h"
#include "app/linux/sandbox_check.h"
#include "app/linux/sandbox_probe.h"
#include "app/linux/startup_levers.h"
#include "app/linux/web_fonts.h"
#include "app/noted_keychain_store.h"
#include "app/storage_places.h"
#include "platform/glib/structured_log.h"
#include "platform/linux/desktop.h"
#include "platform/secret/secret_store.h"
#include "runtime/process_end.h"
#include "runtime/resource_folder.h"
#include "runtime/user_folders.h"
#include "supervisor/counting_log.h"
#include "supervisor/stop_decision.h"

namespace quendrix::app {

int runAppMode(std::span<const std::string> arguments) {
  const std::vector<std::string> links = linksFromArguments(arguments);
  const std::shared_ptr<platform::ShellLog> log =
      std::make_shared<supervisor::CountingLog>(platform::glib::makeStructuredLog());
  const std::unique_ptr<platform::Desktop> desktop = platform::makeDesktop();
  if (!desktop) {
    return 1;  // a build without a desktop has no window to show
  }
  const StartupLevers levers = startupLevers(std::getenv(benchmarkLeversOffVariable));
  platform::WebProcessSetup& webProcesses = desktop->webProcessSetup();
  // Before the display is opened (GTK 4 probes GL as it opens it) and before any web process.
  if (levers.leaveOutGl) {
    webProcesses.setEnvironment(renderingEnvironment(desktop->gpuRenderNode(), desktop->toolkit()));
  }
  switch (claimInstance(*desktop, links)) {
    case InstanceRole::forwarded:
      return 0;
    case InstanceRole::noDisplay:
      std::fputs(std::string(noDisplayMessage).c_str(), stderr);
      return 1;
    case InstanceRole::failed:
      return 1;
    case InstanceRole::primary:
      break;
  }
  // system-ui is the desktop's interface font in the web processes. The toolkit is set up by
  // now; this changes the environment, so it comes before the engine's and the keychain's
  // threads, which read it.
  if (levers.interfaceFont) {
    prepareWebFonts(webProcesses, *log);
  }
  // Before the first web process: where its sandbox cannot start, the user learns why and
  // nothing starts, neither a page outside the sandbox nor the engine. The trial is made at
  // every start and its answer kept nowhere: an answer kept from an earlier start cannot know
  // what confines this one, and a sandbox that then fails to start ends the shell without a
  // word.
  if (std::optional<platform::WebSandbox> sandbox = desktop->webSandbox()) {
    sandbox->trialArguments = sandboxTrialArguments();
    if (const auto failure = sandboxFailure(*sandbox, probeSandbox(*sandbox))) {
      std::string why = "the web sandbox cannot start: " + failure->alert.message;
      std::replace(why.begin(), why.end(), '\n', ' ');
      log->shellFailure(why);
      if (desktop->openDisplay()) {
        desktop->runErrorAlert(failure->alert);
      }
      return 1;
    }
  }

  const std::optional<std::filesystem::path> resources = runtime::resourceFolder();
  AppServices services{
      desktop->services(resources, storagePlaces(runtime::userFolders()), log),
      std::make_shared<NotedKeychainStore>(platform::secret::makeSecretServiceStore(), log),
      resources, runtime::homeFolder(), log};

  // Everything lives until the loop has ended. By then the engine has been asked to end, the
  // frame is saved and the application's name is free; tearing down the web views and their
  // processes would only keep the user waiting, so the process ends once the engine has had a
  // moment to end on that request.
  const std::shared_ptr<AppDelegate> delegate = AppDelegate::create(std::move(services));
  // The instance is the session's own: the engine comes up while the toolkit, the web view and
  // the window are made.
  delegate->applicationWillFinishLaunching();
  if (!desktop->openDisplay()) {
    delegate->applicationWillTerminate();
    std::fputs(std::string(noDisplayMessage).c_str(), stderr);
    delegate->waitForEngineEnd(supervisor::engineGrace);
    return 1;  // a display was named but cannot be reached
  }
  const int status = desktop->run(delegate, links);
  delegate->waitForEngineEnd(supervisor::engineGrace);
  runtime::endProcessNow(status);
}

}  // namespace quendrix::app
