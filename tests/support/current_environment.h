#pragma once

#include <unistd.h>

#include <string>

#include "runtime/process.h"

namespace quendrix::testing {

// This process's environment as a map, to hand on to a child with changes.
inline runtime::Environment currentEnvironment() {
  runtime::Environment environment;
  for (char** entry = ::environ; *entry; ++entry) {
    const std::string text = *entry;
    const auto equals = text.find('=');
    if (equals != std::string::npos) {
      environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
  }
  return environment;
}

// This process's environment with `changes` applied (an empty value removes the entry).
inline runtime::Environment environmentWith(const runtime::Environment& changes = {}) {
  runtime::Environment environment = currentEnvironment();
  for (const auto& [key, value] : changes) {
    if (value.empty()) {
      environment.erase(key);
    } else {
      environment[key] = value;
    }
  }
  return environment;
}

}  // namespace quendrix::testing
