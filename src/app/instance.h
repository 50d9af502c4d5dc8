#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/linux/desktop.h"

namespace quendrix::app {

// Every argument after the program's own name is a link, never an option. A text that is not
// UTF-8 cannot travel to a running instance, so it is dropped for every start alike; no such
// text is a valid URL.
std::vector<std::string> linksFromArguments(std::span<const std::string> arguments);

enum class InstanceRole {
  primary,    // this start shows the window
  forwarded,  // the links went to the running instance; this start ends with status 0
  noDisplay,  // no display to show a window on and no instance to hand to; status 1
  failed,     // no session to find an instance on; status 1
};

// Makes this start the session's instance or hands its links to the one that runs. Without a
// display that it can reach a start can only hand over, and has no display when no instance runs.
// An instance without a session bus keeps the bus that failed from its children.
InstanceRole claimInstance(platform::Desktop& desktop, const std::vector<std::string>& links);

}  // namespace quendrix::app
