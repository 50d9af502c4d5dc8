#include "app/linux/sandbox_probe.h"

#include <unistd.h>

#include <fstream>
#include <future>
#include <memory>
#include <string_view>

#include "runtime/pipe.h"

namespace quendrix::app {

namespace fs = std::filesystem;

namespace {

// Enough for the launcher's one-line report.
constexpr std::size_t keptErrors = 4096;

bool executable(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<long> readSetting(const fs::path& file) {
  std::ifstream in(file);
  long value = 0;
  if (in >> value) {
    return value;
  }
  return std::nullopt;
}

// The shell's own environment, which the web view's launches get as well.
runtime::Environment shellEnvironment() {
  runtime::Environment environment;
  for (char** entry = ::environ; *entry; ++entry) {
    const std::string_view text(*entry);
    const auto equals = text.find('=');
    if (equals != std::string_view::npos) {
      environment.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
  }
  return environment;
}

// The trial's standard error, collected on the pipe's reader thread and handed over once at
// its end.
struct ErrorCollector {
  std::string text;
  std::promise<std::string> done;
};

}  // namespace

UserNamespaceSettings readUserNamespaceSettings(const fs::path& sysctls) {
  UserNamespaceSettings settings;
  settings.unprivilegedClone = readSetting(sysctls / "kernel" / "unprivileged_userns_clone");
  settings.maxUserNamespaces = readSetting(sysctls / "user" / "max_user_namespaces");
  settings.appArmorRestriction =
      readSetting(sysctls / "kernel" / "apparmor_restrict_unprivileged_userns");
  return settings;
}

std::vector<std::string> sandboxTrialArguments() {
  return {"--die-with-parent", "--unshare-pid", "--unshare-uts", "--unshare-net", "--unshare-ipc",
          // The system's programs only, as the web process gets them: binding the whole tree
          // would walk every mount of the machine, and one that goes away meanwhile (another
          // session's document portal) or does not answer (a network folder) fails the trial.
          "--ro-bind", "/usr", "/usr", "--ro-bind-try", "/bin", "/bin", "--ro-bind-try", "/lib",
          "/lib", "--ro-bind-try", "/lib64", "/lib64", "/usr/bin/true"};
}

SandboxFacts probeSandbox(const platform::WebSandbox& sandbox, std::chrono::milliseconds limit) {
  SandboxFacts facts;
  facts.launcherFound = executable(sandbox.launcher.path);
  facts.busRelayFound = !sandbox.busRelay || executable(sandbox.busRelay->path);
  if (!facts.launcherFound) {
    return facts;
  }

  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto errors = runtime::Pipe::make();
  auto collector = std::make_shared<ErrorCollector>();
  std::future<std::string> collected = collector->done.get_future();
  errors->readEnd().setReadabilityHandler([collector](std::span<const std::byte> chunk) {
    if (chunk.empty()) {
      collector->done.set_value(std::move(collector->text));
      return;
    }
    const std::size_t room = keptErrors - std::min(keptErrors, collector->text.size());
    collector->text.append(reinterpret_cast<const char*>(chunk.data()),
                           std::min(room, chunk.size()));
  });
  auto ended = std::make_shared<std::promise<runtime::Termination>>();
  std::future<runtime::Termination> termination = ended->get_future();

  runtime::Task trial;
  trial.setExecutable(sandbox.launcher.path);
  trial.setArguments(sandbox.trialArguments);
  trial.setEnvironment(shellEnvironment());
  trial.setStandardInput(runtime::NullDevice{});
  trial.setStandardOutput(runtime::NullDevice{});
  trial.setStandardError(errors);
  trial.setTerminationHandler(
      [ended](runtime::Termination termination) { ended->set_value(termination); });
  facts.launchError = trial.launch();
  if (facts.launchError) {
    return facts;
  }
  if (termination.wait_until(deadline) != std::future_status::ready) {
    trial.terminate();
    facts.settings = readUserNamespaceSettings("/proc/sys");
    return facts;
  }
  facts.trial = termination.get();
  if (facts.trial->reason == runtime::TerminationReason::exit && facts.trial->status == 0) {
    return facts;
  }
  // The report is complete once the pipe closes; a helper that keeps it open is not waited for
  // past the limit.
  if (collected.wait_until(deadline) == std::future_status::ready) {
    facts.trialErrors = collected.get();
  }
  facts.settings = readUserNamespaceSettings("/proc/sys");
  return facts;
}

}  // namespace quendrix::app
