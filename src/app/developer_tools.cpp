/*
 * Decides whether the page's inspector is on; the environment is read at the first inspectionOn
 * call and that answer is kept.
 */
#include "app/developer_tools.h"

#include <cstdlib>

namespace quendrix::app {

bool inspectionWanted(std::optional<std::string_view> value) {
  return value == "1";
}

bool inspectionOn() {
  static const bool on = [] {
    const char* value = std::getenv("QUENDRIX_INSPECT");
    return inspectionWanted(value ? std::optional<std::string_view>(value) : std::nullopt);
  }();
  return on;
}

}  // namespace quendrix::app
