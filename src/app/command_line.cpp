/*
 * Decides from the arguments alone whether a start runs or only answers, and words that answer.
 * parseCommandLine sorts the arguments into a Command, and answerFor turns it into the text for
 * each stream and an exit status. Both only compute: the caller does the printing.
 */
#include "app/command_line.h"

#include <algorithm>

namespace quendrix::app {

namespace {

constexpr std::string_view usage =
    "Usage: quendrix [LINK...]\n"
    "       quendrix --background\n"
    "\n"
    "Opens the app's window, or hands the links to the window that runs already.\n"
    "\n"
    "  LINK          a quendrix: link for the window, such as\n"
    "                quendrix://open?view=alerts or quendrix://auth?state=S&token=T\n"
    "  --background  run the engine without a window until it ends\n"
    "  --help, -h    print this help and exit\n"
    "  --version     print the version and exit\n";

bool isOption(const std::string& argument) {
  return argument.starts_with("-");
}

// The option as it can be shown on one line of a terminal: control bytes and bytes beyond
// ASCII become "?", so that no argument can move the cursor or change the terminal's state.
std::string printable(const std::string& argument) {
  std::string shown;
  // Cut at 80 bytes, not characters: a letter of two UTF-8 bytes shows as two question marks.
  for (const char c : argument.substr(0, 80)) {
    const auto byte = static_cast<unsigned char>(c);
    shown += (byte < 0x20 || byte >= 0x7f) ? '?' : c;
  }
  return shown;
}

}  // namespace

Command parseCommandLine(std::span<const std::string> arguments) {
  // The first argument is the program's own name; an empty span is kept as it is, since subspan(1)
  // on it would be undefined.
  const auto given = arguments.empty() ? arguments : arguments.subspan(1);
  const auto has = [&](std::string_view word) {
    return std::ranges::find(given, word) != given.end();
  };
  if (has("--help") || has("-h")) {
    return {CommandKind::help, {}};
  }
  if (has("--version")) {
    return {CommandKind::version, {}};
  }
  for (const std::string& argument : given) {
    if (isOption(argument) && argument != "--background") {
      // The first one in order is reported, so "-x -y" names -x; a lone "-" is refused too.
      return {CommandKind::badOption, argument};
    }
  }
  return {CommandKind::run, {}};
}

Answer answerFor(const Command& command) {
  switch (command.kind) {
    case CommandKind::help:
      return {std::string(usage), "", 0};
    case CommandKind::version:
      return {"quendrix " QUENDRIX_VERSION "\n", "", 0};
    case CommandKind::badOption:
      return {"",
              "quendrix: unknown option '" + printable(command.badOption) +
                  "'; see 'quendrix --help'\n",
              2};
    case CommandKind::run:
      break;
  }
  return {};
}

}  // namespace quendrix::app
