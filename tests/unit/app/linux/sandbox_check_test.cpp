/*
 * Checks how the facts gathered about the web sandbox become either no failure or a fault with an
 * alert for the user. The facts say whether the launcher and the bus relay were found, how a trial
 * run ended, what it printed and how the kernel's settings stand. Small builders below make one
 * set of facts per situation, and the parameterised test runs `sandboxFailure` on each. No program
 * is started: the verdict depends on the facts and the sandbox description alone. The last tests
 * cover a sandbox without a relay and the quoting of the trial's output.
 */
#include "app/linux/sandbox_check.h"

#include <gtest/gtest.h>

#include <vector>

namespace quendrix::app {
namespace {

using runtime::Termination;
using runtime::TerminationReason;

// The expected messages are made from these values: the launcher's path and the trial arguments
// joined give the command line shown to the user, and the second text of each program is the
// package named after "sudo apt install".
const platform::WebSandbox sandbox{
    {"/usr/bin/bwrap", "bubblewrap"},
    {"--unshare-pid", "--ro-bind", "/", "/", "/bin/true"},
    platform::SandboxProgram{"/usr/bin/xdg-dbus-proxy", "xdg-dbus-proxy"}};

const std::string refusedByKernel =
    "bwrap: No permissions to create new namespace, likely because the kernel does not allow "
    "non-privileged user namespaces.\n";

// Facts of a trial that started and ended, with both programs found. Settings left out stay
// unknown, which is not the same as a setting of 0.
SandboxFacts ran(Termination trial, std::string errors = {}, UserNamespaceSettings settings = {}) {
  SandboxFacts facts;
  facts.launcherFound = true;
  facts.busRelayFound = true;
  facts.trial = trial;
  facts.trialErrors = std::move(errors);
  facts.settings = settings;
  return facts;
}

struct Case {
  const char* name;
  SandboxFacts facts;
  // Nothing here means that the sandbox works and no alert is due.
  std::optional<SandboxFault> fault;
  // Texts the message must hold: the reason's particulars and what fixes it.
  std::vector<std::string> says;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it, a
// failing case would be shown as a dump of the object's bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class SandboxCheck : public ::testing::TestWithParam<Case> {};

TEST_P(SandboxCheck, DecidesFromTheTrialAndTellsWhatFixesIt) {
  const Case& c = GetParam();
  const auto failure = sandboxFailure(sandbox, c.facts);
  // An assertion rather than an expectation: it ends the test on a mismatch, so both optionals are
  // known to hold a value when they are dereferenced below.
  ASSERT_EQ(failure.has_value(), c.fault.has_value());
  if (!failure) {
    return;
  }
  EXPECT_EQ(failure->fault, *c.fault);
  EXPECT_EQ(failure->alert.title, "Quendrix can\u2019t start here");
  for (const std::string& text : c.says) {
    EXPECT_NE(failure->alert.message.find(text), std::string::npos)
        << "no \"" << text << "\" in: " << failure->alert.message;
  }
}

SandboxFacts launcherMissing() {
  SandboxFacts facts;
  facts.busRelayFound = true;
  return facts;
}

// The trial itself succeeds, so the missing relay is the only thing left to report: a good trial
// is not enough.
SandboxFacts relayMissing() {
  SandboxFacts facts = ran({TerminationReason::exit, 0});
  facts.busRelayFound = false;
  return facts;
}

// The launcher is there but could not be started, so there is an error text and no trial result.
SandboxFacts notLaunched() {
  SandboxFacts facts;
  facts.launcherFound = true;
  facts.busRelayFound = true;
  facts.launchError =
      "The file \u201c/usr/bin/bwrap\u201d can\u2019t be started: Permission denied.";
  return facts;
}

// Neither a trial result nor a launch error: this combination stands for a trial that did not end
// in time.
SandboxFacts overran() {
  SandboxFacts facts;
  facts.launcherFound = true;
  facts.busRelayFound = true;
  return facts;
}

// The three settings are, in order, Debian's switch, the limit on namespaces and AppArmor's
// restriction. A 0 in either of the first two or a 1 in the third picks the advice; with {1,
// 15000, 0} none of them refuses. The lambda at the end turns each case's name into the test's
// name, so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, SandboxCheck,
    ::testing::Values(
        Case{"trialSucceeds", ran({TerminationReason::exit, 0}), std::nullopt, {}},
        Case{"launcherMissing",
             launcherMissing(),
             SandboxFault::launcherMissing,
             {"/usr/bin/bwrap", "sudo apt install bubblewrap"}},
        Case{"busRelayMissing",
             relayMissing(),
             SandboxFault::busRelayMissing,
             {"/usr/bin/xdg-dbus-proxy", "sudo apt install xdg-dbus-proxy"}},
        Case{"refusedWithoutASetting",
             ran({TerminationReason::exit, 1}, refusedByKernel),
             SandboxFault::userNamespacesRefused,
             {"container", "/usr/bin/bwrap --unshare-pid --ro-bind / / /bin/true",
              "The sandbox reported: bwrap: No permissions to create new namespace"}},
        Case{"refusedByDebiansSwitch",
             ran({TerminationReason::exit, 1}, refusedByKernel, {0, 15000, std::nullopt}),
             SandboxFault::userNamespacesRefused,
             {"sudo sysctl kernel.unprivileged_userns_clone=1", "/etc/sysctl.d"}},
        Case{"refusedByTheLimit",
             ran({TerminationReason::exit, 1}, refusedByKernel, {std::nullopt, 0, std::nullopt}),
             SandboxFault::userNamespacesRefused,
             {"sudo sysctl user.max_user_namespaces=10000"}},
        // AppArmor lets the namespace be made but not used: the report does not name it.
        Case{"refusedByAppArmor",
             ran({TerminationReason::exit, 1}, "bwrap: setting up uid map: Permission denied\n",
                 {std::nullopt, 15000, 1}),
             SandboxFault::userNamespacesRefused,
             {"AppArmor", "userns,", "sudo sysctl kernel.apparmor_restrict_unprivileged_userns=0",
              "setting up uid map"}},
        Case{"otherFailure",
             ran({TerminationReason::exit, 1}, "bwrap: Can't find source path /: Oops\n",
                 {1, 15000, 0}),
             SandboxFault::failed,
             {"status 1", "bwrap: Can't find source path /: Oops"}},
        Case{"trialKilled",
             ran({TerminationReason::uncaughtSignal, 9}),
             SandboxFault::failed,
             {"signal 9"}},
        Case{"trialOverran", overran(), SandboxFault::failed, {"did not end in time"}},
        Case{"trialNotLaunched", notLaunched(), SandboxFault::failed, {"Permission denied"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The same facts give `busRelayMissing` above; here the description asks for no relay, so its
// absence is no fault.
TEST(SandboxCheck, WithoutARelayTheMissingRelayDoesNotMatter) {
  platform::WebSandbox withoutRelay = sandbox;
  withoutRelay.busRelay.reset();
  EXPECT_EQ(sandboxFailure(withoutRelay, relayMissing()), std::nullopt);
}

TEST(SandboxCheck, TheReportIsOneShortLineOfTextOrLeftOut) {
  auto message = [](const std::string& errors) {
    return sandboxFailure(sandbox, ran({TerminationReason::exit, 1}, errors))->alert.message;
  };
  EXPECT_EQ(message("bwrap: first\nsecond line\n").find("second"), std::string::npos);
  // A report with bytes that are not text is left out whole, label included, rather than repaired.
  EXPECT_EQ(message("namespace \xff\xfe").find("reported"), std::string::npos)
      << "bytes that are not UTF-8";
  EXPECT_EQ(message("namespace \x1b[31m").find("reported"), std::string::npos)
      << "control characters";
  // A long report is cut, never inside a character.
  std::string longReport = "namespace ";
  // Ten plain bytes and then characters of two bytes each, ending at exactly 1000 bytes.
  while (longReport.size() < 1000) {
    longReport += "\u00e9";
  }
  const std::string cut = message(longReport);
  const auto start = cut.find("reported: ");
  ASSERT_NE(start, std::string::npos);
  // Counted from the label to the end of the message. "reported: " takes 10 of the 320 bytes,
  // which leaves at most 310 for the quoted text and whatever closes it.
  EXPECT_LE(cut.size() - start, 320u);
}

}  // namespace
}  // namespace quendrix::app
