// keyring_bench_store MODE COUNT
//
// The keychain bridge with the Secret Service store on the session bus of the environment,
// driven by the stand-in engine of the round-trip benchmarks (sets and gets of one account in
// turn). Prints one figure line.
//   requests N  N requests after a first batch that opens the session       -> ms per request
//   migrate N   the first reply waits for the migration of N old items     -> ms per item
//   each N      N requests one at a time                                    -> first and worst ms
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "keychain/keychain_bridge.h"
#include "platform/secret/secret_store.h"
#include "tests/support/child_process.h"
#include "tests/support/current_environment.h"
#include "tests/support/line_reader.h"

namespace {

using namespace quendrix;
using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration time) {
  return std::chrono::duration<double, std::milli>(time).count();
}

class Engine {
 public:
  explicit Engine(std::shared_ptr<keychain::KeychainBridge> bridge) : bridge_(std::move(bridge)) {
    task_.setExecutable(QUENDRIX_BENCH_ENGINE);
    task_.setArguments({"keychain"});
    task_.setEnvironment({});
    task_.setStandardOutput(output_);
    bridge_->attach(task_);
    input_ = std::get<std::shared_ptr<runtime::Pipe>>(task_.standardInput());
    launched_ = !task_.launch();
  }
  ~Engine() { input_->writeEnd().close(); }

  bool launched() const { return launched_; }
  // Runs `rounds` round trips; the number of wrong answers, or nothing.
  std::optional<long> batch(long rounds) {
    input_->writeEnd().write("go " + std::to_string(rounds) + "\n");
    auto line = replies_.nextLine(std::chrono::seconds(600));
    if (!line || !line->starts_with("done ")) {
      return std::nullopt;
    }
    return std::strtol(line->c_str() + 5, nullptr, 10);
  }

 private:
  std::shared_ptr<keychain::KeychainBridge> bridge_;
  runtime::Task task_;
  std::shared_ptr<runtime::Pipe> output_ = runtime::Pipe::make();
  testing::LineReader replies_{*output_};
  std::shared_ptr<runtime::Pipe> input_;
  bool launched_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  runtime::ignoreBrokenPipeSignal();
  if (argc != 3) {
    return 2;
  }
  const std::string mode = argv[1];
  const long count = std::strtol(argv[2], nullptr, 10);
  const auto start = Clock::now();
  Engine engine(keychain::KeychainBridge::create(platform::secret::makeSecretServiceStore()));
  if (!engine.launched() || count <= 0) {
    return 1;
  }

  if (mode == "requests") {
    // The first get finds nothing yet; the set after it gives the later gets their value.
    if (!engine.batch(2)) {
      return 1;
    }
    const auto begin = Clock::now();
    const auto failures = engine.batch(count);
    if (!failures) {
      return 1;
    }
    std::printf("requests %ld %.3f %ld\n", count, milliseconds(Clock::now() - begin) / count,
                *failures);
  } else if (mode == "migrate") {
    if (!engine.batch(1)) {
      return 1;
    }
    const auto first = Clock::now() - start;
    // One request on its own, to take out of the first reply's wait.
    const auto begin = Clock::now();
    if (!engine.batch(1)) {
      return 1;
    }
    const auto one = Clock::now() - begin;
    std::printf("migrate %ld %.3f 0\n", count, milliseconds(first - one) / count);
  } else if (mode == "each") {
    double first = 0;
    double worst = 0;
    for (long i = 0; i < count; ++i) {
      const auto begin = i == 0 ? start : Clock::now();
      if (!engine.batch(1)) {
        return 1;
      }
      const double time = milliseconds(Clock::now() - begin);
      first = i == 0 ? time : first;
      worst = std::max(worst, time);
    }
    std::printf("each %ld %.3f %.3f\n", count, first, worst);
  } else {
    return 2;
  }
  return 0;
}
