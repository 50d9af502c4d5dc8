/*
 * Turns the facts of a sandbox trial into either nothing or a failure with the text to show the
 * user. It starts no process and reads no setting itself: what it knows of the system comes in
 * through SandboxFacts. The checks go in a fixed order, a missing program, a trial that succeeded,
 * refused user namespaces, then any other end, and the first that fits decides the answer.
 */
#include "app/linux/sandbox_check.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "text/utf8.h"

namespace quendrix::app {

namespace {

constexpr const char* title = "Quendrix can\u2019t start here";
constexpr const char* lead = "Quendrix shows its pages only inside a sandbox";
constexpr std::size_t longestReport = 300;

std::string quoted(const std::string& text) {
  return "\u201c" + text + "\u201d";
}

// The first line of the trial's report, short and printable, or nothing.
std::optional<std::string> reportLine(const std::string& errors) {
  // A report that begins with a line break has an empty first line and so gives nothing, even when
  // more text follows.
  std::string_view line(errors);
  line = line.substr(0, line.find('\n'));
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) {
    line.remove_suffix(1);
  }
  line = text::cutUtf8(line, longestReport);
  // The bytes are compared unsigned: where char is signed, the bytes of a multibyte character are
  // negative and would count as below 0x20.
  const bool printable = std::none_of(line.begin(), line.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\t';
  });
  if (line.empty() || !printable || !text::isValidUtf8(line)) {
    return std::nullopt;
  }
  return std::string(line);
}

// Only `text` is lowered, so `word` has to be given in lower case.
bool mentions(const std::string& text, std::string_view word) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find(word) != std::string::npos;
}

SandboxFailure missing(SandboxFault fault, const platform::SandboxProgram& program) {
  return {fault,
          {title, std::string(lead) + ", and the sandbox needs " + program.package +
                      ", which is missing: there is no program " + program.path.string() +
                      ".\n\nInstall the package " + quoted(program.package) +
                      " (on Debian and Ubuntu: " + quoted("sudo apt install " + program.package) +
                      "), then start Quendrix again."}};
}

// The settings that refuse user namespaces, each with what allows them again.
std::string namespaceFixes(const UserNamespaceSettings& settings, const std::string& trial) {
  std::string fixes;
  // The blank line goes between fixes and not before the first, so several refusing switches give
  // one paragraph each.
  auto add = [&fixes](const std::string& fix) { fixes += (fixes.empty() ? "" : "\n\n") + fix; };
  auto sysctl = [](const std::string& setting) {
    return "run " + quoted("sudo sysctl " + setting) + ", and to keep it, put the line " +
           quoted(setting) + " into a file in /etc/sysctl.d.";
  };
  // An absent switch does not equal 0, so a kernel without it adds no advice here.
  if (settings.unprivilegedClone == 0) {
    add("The kernel refuses them to users other than root. To allow them, " +
        sysctl("kernel.unprivileged_userns_clone=1"));
  }
  if (settings.maxUserNamespaces == 0) {
    add("The kernel allows no user namespaces at all. To allow them, " +
        sysctl("user.max_user_namespaces=10000"));
  }
  // Absence has to be read as 0 here: an empty optional compared directly with `!= 0` is true and
  // would blame AppArmor where the switch does not exist.
  if (settings.appArmorRestriction.value_or(0) != 0) {
    add("AppArmor restricts them. Allow them for Quendrix with an AppArmor profile that grants " +
        quoted("userns,") +
        ", or for every program: " + sysctl("kernel.apparmor_restrict_unprivileged_userns=0"));
  }
  if (fixes.empty()) {
    add("When Quendrix runs in a container or under a security policy, allow unprivileged user "
        "namespaces there. The command " +
        quoted(trial) + " shows whether they work for this user.");
  }
  return fixes;
}

// Arguments are joined with single spaces and no shell quoting, so the command can be pasted only
// while no argument holds a space or a shell character.
std::string trialCommand(const platform::WebSandbox& sandbox) {
  std::string command = sandbox.launcher.path.string();
  for (const std::string& argument : sandbox.trialArguments) {
    command += " " + argument;
  }
  return command;
}

}  // namespace

std::optional<SandboxFailure> sandboxFailure(const platform::WebSandbox& sandbox,
                                             const SandboxFacts& facts) {
  // The launcher is checked first: without it no trial is made, and the empty trial would be told
  // as an overrun further down.
  if (!facts.launcherFound) {
    return missing(SandboxFault::launcherMissing, sandbox.launcher);
  }
  if (sandbox.busRelay && !facts.busRelayFound) {
    return missing(SandboxFault::busRelayMissing, *sandbox.busRelay);
  }
  const bool exited = facts.trial && facts.trial->reason == runtime::TerminationReason::exit;
  // Success outranks the switches: a trial that exits with 0 is enough, whatever the settings say.
  if (exited && facts.trial->status == 0) {
    return std::nullopt;
  }

  const std::string command = trialCommand(sandbox);
  const std::optional<std::string> report = reportLine(facts.trialErrors);
  const std::string reported = report ? "\n\nThe sandbox reported: " + *report : "";
  const UserNamespaceSettings& settings = facts.settings;
  const bool refusedBySetting = settings.unprivilegedClone == 0 ||
                                settings.maxUserNamespaces == 0 ||
                                settings.appArmorRestriction.value_or(0) != 0;
  // Only a trial that exited by itself can count as refused. With user.max_user_namespaces at 0,
  // exit status 1 gives userNamespacesRefused, while an end by a signal gives failed.
  if (exited && (refusedBySetting || mentions(facts.trialErrors, "namespace") ||
                 mentions(facts.trialErrors, "uid map"))) {
    return SandboxFailure{SandboxFault::userNamespacesRefused,
                          {title, std::string(lead) +
                                      ", and this system refuses the user namespaces that the "
                                      "sandbox is made of.\n\n" +
                                      namespaceFixes(settings, command) + reported}};
  }

  std::string why;
  // The launch error is asked for first because `trial` is empty then as well, and the next branch
  // would report a timeout.
  if (facts.launchError) {
    why = *facts.launchError;
  } else if (!facts.trial) {
    why = "A trial start did not end in time.";
  } else if (exited) {
    why = "A trial start ended with status " + std::to_string(facts.trial->status) + ".";
  } else {
    why = "A trial start ended with signal " + std::to_string(facts.trial->status) + ".";
  }
  return SandboxFailure{
      SandboxFault::failed,
      {title, std::string(lead) + ", and the sandbox can\u2019t start on this system. " + why +
                  reported + "\n\nThe command " + quoted(command) +
                  " shows whether it works for this user."}};
}

}  // namespace quendrix::app
