#pragma once

namespace quendrix::app {

// The variable by which the startup benchmark turns levers off, one at a time, to measure each
// one's share of the start. A benchmark switch, not a setting of the product: a comma-separated
// list of "interface-font" and "gl".
inline constexpr const char* benchmarkLeversOffVariable = "QUENDRIX_BENCHMARK_LEVERS_OFF";

// What a start does to reach the page sooner; each is on unless the benchmark turns it off.
struct StartupLevers {
  bool interfaceFont = true;  // system-ui resolved for the web processes
  bool leaveOutGl = true;     // no GL set up where it cannot help
  bool operator==(const StartupLevers&) const = default;
};

// The levers left on by the benchmark switch's value (nothing when it is not set); names it
// does not know are passed over.
StartupLevers startupLevers(const char* leversOff);

}  // namespace quendrix::app
