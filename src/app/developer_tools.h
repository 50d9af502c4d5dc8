#pragma once

#include <optional>
#include <string_view>

namespace quendrix::app {

// Engine authors turn on the page's inspector with QUENDRIX_INSPECT=1; any other value, or
// none, leaves it off and out of reach.
bool inspectionWanted(std::optional<std::string_view> value);

// The decision for this run, from the environment the shell started with.
bool inspectionOn();

}  // namespace quendrix::app
