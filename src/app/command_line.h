#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quendrix::app {

// What a start was asked for on its command line.
enum class CommandKind {
  run,        // app mode with the links, or agent mode with --background
  help,       // print the usage, exit 0
  version,    // print the version, exit 0
  badOption,  // an option that is not one: one line on stderr, exit 2
};

struct Command {
  CommandKind kind = CommandKind::run;
  std::string badOption;  // the first argument taken for an unknown option
};

// --help (or -h) and --version answer whatever else is given, before any instance is looked
// for; an argument that begins with "-" and is none of these nor --background is refused.
// Every other argument is a link.
Command parseCommandLine(std::span<const std::string> arguments);

// What a start prints and the status it ends with when it does not run.
struct Answer {
  std::string out;
  std::string err;
  int status = 0;
  bool operator==(const Answer&) const = default;
};
Answer answerFor(const Command& command);

// The one line a start that cannot show a window gives before it ends with status 1.
inline constexpr std::string_view noDisplayMessage =
    "quendrix: cannot open a window: no display; set DISPLAY or WAYLAND_DISPLAY, or use "
    "--background\n";

}  // namespace quendrix::app
