/*
 * Checks what the sandbox probe reports about a launcher: whether it and its bus relay exist, how
 * a trial run ended, and what it wrote to standard error. Most tests put a shell script in the
 * launcher's place, so that success, failure, long output and hanging can be produced at will. The
 * last test runs the real bubblewrap with the probe's own trial arguments and is skipped where
 * that is not installed.
 */
#include "app/linux/sandbox_probe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace quendrix::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A launcher that runs the shell script it is given.
platform::WebSandbox scripted(const std::string& script) {
  // The three parts are the launcher program, its arguments and an optional bus relay, here left
  // out.
  return {{"/bin/sh", "dash"}, {"-c", script}, std::nullopt};
}

TEST(SandboxProbe, AMissingLauncherIsNotStarted) {
  const auto facts = probeSandbox({{"/nonexistent/bwrap", "bubblewrap"}, {}, std::nullopt});
  EXPECT_FALSE(facts.launcherFound);
  EXPECT_EQ(facts.trial, std::nullopt);
  EXPECT_EQ(facts.launchError, std::nullopt);
}

TEST(SandboxProbe, AMissingRelayIsFoundOutOnlyWhereTheSandboxStartsOne) {
  platform::WebSandbox sandbox = scripted("exit 0");
  // Without a relay in the configuration there is nothing to miss, so the fact reads true.
  EXPECT_TRUE(probeSandbox(sandbox).busRelayFound);
  sandbox.busRelay = platform::SandboxProgram{"/nonexistent/xdg-dbus-proxy", "xdg-dbus-proxy"};
  EXPECT_FALSE(probeSandbox(sandbox).busRelayFound);
  sandbox.busRelay = platform::SandboxProgram{"/bin/sh", "dash"};
  EXPECT_TRUE(probeSandbox(sandbox).busRelayFound);
}

TEST(SandboxProbe, ASuccessfulTrialReadsNothingElse) {
  const auto facts = probeSandbox(scripted("echo noise >&2; exit 0"));
  EXPECT_TRUE(facts.launcherFound);
  ASSERT_TRUE(facts.trial);
  EXPECT_EQ(facts.trial->reason, runtime::TerminationReason::exit);
  EXPECT_EQ(facts.trial->status, 0);
  // The script did write "noise", but the report is filled only for a trial that failed.
  EXPECT_EQ(facts.trialErrors, "");
  EXPECT_EQ(facts.settings, UserNamespaceSettings{});
}

TEST(SandboxProbe, AFailedTrialBringsItsReportAndTheKernelsSwitches) {
  const auto facts = probeSandbox(scripted("echo 'bwrap: no namespace' >&2; exit 1"));
  ASSERT_TRUE(facts.trial);
  EXPECT_EQ(facts.trial->reason, runtime::TerminationReason::exit);
  EXPECT_EQ(facts.trial->status, 1);
  EXPECT_EQ(facts.trialErrors, "bwrap: no namespace\n");
  // Every Linux kernel with user namespaces has this one.
  EXPECT_TRUE(facts.settings.maxUserNamespaces);
}

TEST(SandboxProbe, TheReportIsKeptUpToItsLimit) {
  const auto facts = probeSandbox(scripted("head -c 100000 /dev/zero | tr '\\0' x >&2; exit 1"));
  ASSERT_TRUE(facts.trial);
  // Of the 100,000 characters written only the first 4096 are kept.
  EXPECT_EQ(facts.trialErrors, std::string(4096, 'x'));
}

TEST(SandboxProbe, AHelperThatHoldsTheReportOpenIsNotAwaitedPastTheLimit) {
  // The shell exits at once with status 1, but the background sleep inherits standard error and
  // holds it open for two seconds, past the 500 ms limit.
  const auto facts = probeSandbox(scripted("echo partial >&2; (sleep 2 >&2 &); exit 1"), 500ms);
  ASSERT_TRUE(facts.trial);
  EXPECT_EQ(facts.trial->status, 1);
  EXPECT_EQ(facts.trialErrors, "") << "the report is taken only once it is complete";
}

TEST(SandboxProbe, ATrialThatDoesNotEndInTimeIsStopped) {
  const auto marker = fs::temp_directory_path() / ("sandbox-probe-" + std::to_string(::getpid()));
  fs::remove(marker);
  const auto started = std::chrono::steady_clock::now();
  // The trial notes that it ran, and a second note if it is left to finish.
  const auto facts = probeSandbox(
      scripted("echo ran > " + marker.string() + "; sleep 1; echo finished >> " + marker.string()),
      300ms);
  // Left alone, the script would take at least its one second of sleep, so a shorter time shows
  // that the 300 ms limit took effect.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  EXPECT_EQ(facts.trial, std::nullopt);
  EXPECT_EQ(facts.launchError, std::nullopt);
  // Waits beyond the moment when a surviving script would have written its second note, one second
  // after its start.
  std::this_thread::sleep_for(1500ms);
  std::ifstream in(marker);
  std::string notes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(notes, "ran\n") << "the trial went on after the probe gave up";
  fs::remove(marker);
}

TEST(SandboxProbe, BubblewrapMakesTheNamespacesOfTheWebProcesses) {
  const fs::path bwrap = "/usr/bin/bwrap";
  if (::access(bwrap.c_str(), X_OK) != 0) {
    GTEST_SKIP() << "bubblewrap is not installed (Debian package bubblewrap)";
  }
  const auto facts = probeSandbox({{bwrap, "bubblewrap"}, sandboxTrialArguments(), std::nullopt});
  ASSERT_TRUE(facts.trial) << facts.launchError.value_or("");
  EXPECT_EQ(facts.trial->status, 0) << facts.trialErrors;
}

}  // namespace
}  // namespace quendrix::app
