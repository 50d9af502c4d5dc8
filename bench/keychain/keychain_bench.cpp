// Figures of the keychain channel: framing throughput against a plain memchr scan of the same
// bytes, the cost of one large chunk of short lines, and the round trip through a real child
// against a bare echo through the same kind of pipes. The ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "keychain/keychain_bridge.h"
#include "keychain/keychain_request.h"
#include "keychain/line_framer.h"
#include "runtime/pipe.h"
#include "runtime/process.h"
#include "runtime/serial_queue.h"
#include "tests/support/memory_keychain_store.h"
#include "tests/unit/keychain/keychain_bridge_test_access.h"

namespace {

using namespace quendrix;
using keychain::KeychainBridge;
using Access = keychain::KeychainBridgeTestAccess;
using Store = testing::MemoryKeychainStore;

constexpr std::size_t textSize = 1 << 20;
constexpr std::size_t readSize = 64 * 1024;  // what one read of the reader thread returns at most

// Lines the engine writes on its standard error besides requests: varied lengths, no tag.
std::string diagnosticsText() {
  static const char* samples[] = {
      "[engine] listening on http://127.0.0.1:49152/",
      "[engine] GET /api/projects 200 12ms",
      "warn: deprecated option --legacy-peer-deps ignored",
      "",
      "[agent] sync finished: 3 projects, 128 files, 0 conflicts (took 1532 ms)",
      "    at Object.<anonymous> (/engine/lib/server.js:118:13)",
      "[engine] websocket connection opened from 127.0.0.1",
  };
  std::string text;
  for (std::size_t i = 0; text.size() < textSize; ++i) {
    text += samples[i % std::size(samples)];
    text += " #" + std::to_string(i) + "\n";
  }
  return text;
}

std::string requestText(std::size_t size) {
  std::string text;
  for (std::size_t i = 0; text.size() < size; ++i) {
    text += "QXKC {\"id\":" + std::to_string(i) + ",\"op\":\"get\",\"account\":\"account-" +
            std::to_string(i % 50) + "\"}\n";
  }
  return text;
}

std::string requestText() {
  return requestText(textSize);
}

std::span<const std::byte> bytesOf(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

void BM_MemchrScan(benchmark::State& state, std::string (*make)()) {
  const std::string text = make();
  for (auto _ : state) {
    std::size_t lines = 0;
    const char* cursor = text.data();
    const char* const end = cursor + text.size();
    while (const auto* feed = static_cast<const char*>(std::memchr(cursor, '\n', end - cursor))) {
      ++lines;
      cursor = feed + 1;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_MemchrScan, diagnostics, diagnosticsText)->UseRealTime();
BENCHMARK_CAPTURE(BM_MemchrScan, requests, requestText)->UseRealTime();

// The bridge's own receive, fed in reads as the reader thread gets them: every line is
// framed, checked for the tag and dropped.
void BM_ReceiveDiagnostics(benchmark::State& state) {
  const std::string text = diagnosticsText();
  auto bridge = KeychainBridge::create(std::make_shared<Store>());
  for (auto _ : state) {
    for (std::size_t offset = 0; offset < text.size(); offset += readSize) {
      Access::receive(*bridge, std::string_view(text).substr(offset, readSize));
    }
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_ReceiveDiagnostics)->UseRealTime();

// Framing of request lines up to the JSON: line feeds and the tag.
void BM_FrameRequests(benchmark::State& state) {
  const std::string text = requestText();
  keychain::LineFramer framer;
  for (auto _ : state) {
    std::size_t bodies = 0;
    for (std::size_t offset = 0; offset < text.size(); offset += readSize) {
      framer.feed(bytesOf(std::string_view(text).substr(offset, readSize)),
                  [&](std::string_view line) { bodies += keychain::requestBody(line) ? 1 : 0; });
    }
    benchmark::DoNotOptimize(bodies);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_FrameRequests)->UseRealTime();

// Each request answered in full: parse, hand-off to the queue, in-memory store, reply write.
void BM_ReceiveRequests(benchmark::State& state) {
  const std::string text = requestText(readSize);
  auto store = std::make_shared<Store>();
  for (int i = 0; i < 50; ++i) {
    store->put(Store::Set::dataProtection, "account-" + std::to_string(i), "v");
  }
  auto bridge = KeychainBridge::create(store);
  // The engine's end of the reply pipe is read and discarded, as a busy engine would.
  Access::toEngine(*bridge).readEnd().setReadabilityHandler([](std::span<const std::byte>) {});
  std::size_t requests = 0;
  for (char byte : text) {
    requests += byte == '\n' ? 1 : 0;
  }
  for (auto _ : state) {
    Access::receive(*bridge, std::string_view(text));
    state.PauseTiming();
    store->clearCalls();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
  state.SetItemsProcessed(std::int64_t(state.iterations() * requests));
  Access::toEngine(*bridge).readEnd().setReadabilityHandler(nullptr);
}
BENCHMARK(BM_ReceiveRequests)->UseRealTime()->Unit(benchmark::kMillisecond);

// What one synchronous hand-off to a serial queue costs by itself: the reading thread makes
// one per request.
void BM_QueueHandOff(benchmark::State& state) {
  runtime::SerialQueue queue("bench.handoff");
  for (auto _ : state) {
    queue.sync([] {});
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_QueueHandOff)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One chunk of up to the cap, all of it short lines: the cost per byte must not grow with it.
void BM_OneChunkOfShortLines(benchmark::State& state) {
  std::string text;
  while (text.size() + 3 <= std::size_t(state.range(0))) {
    text += "ok\n";
  }
  text.resize(std::size_t(state.range(0)), '\n');
  auto bridge = KeychainBridge::create(std::make_shared<Store>());
  for (auto _ : state) {
    Access::receive(*bridge, std::string_view(text));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_OneChunkOfShortLines)
    ->Arg(500000)
    ->Arg(1000000)
    ->Arg(2000000)
    ->Arg(keychain::bufferLimit)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The stand-in engine, started as a real child. Its standard output is read on a reader
// thread: "ping" is answered with "pong" on its standard input, "done" ends a batch.
class BenchEngine {
 public:
  static constexpr long roundsPerBatch = 100;

  BenchEngine(const char* mode, std::shared_ptr<KeychainBridge> bridge)
      : bridge_(std::move(bridge)) {
    task_.setExecutable(QUENDRIX_BENCH_ENGINE);
    task_.setArguments({mode});
    task_.setEnvironment({});
    auto output = runtime::Pipe::make();
    task_.setStandardOutput(output);
    if (bridge_) {
      bridge_->attach(task_);
      input_ = std::get<std::shared_ptr<runtime::Pipe>>(task_.standardInput());
    } else {
      input_ = runtime::Pipe::make();
      task_.setStandardInput(input_);
      task_.setStandardError(runtime::NullDevice{});
    }
    output->readEnd().setReadabilityHandler(
        [state = state_, input = input_](std::span<const std::byte> chunk) {
          state->pending.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
          std::size_t start = 0;
          for (auto feed = state->pending.find('\n'); feed != std::string::npos;
               feed = state->pending.find('\n', start)) {
            const std::string_view line(state->pending.data() + start, feed - start);
            start = feed + 1;
            if (line == "ping") {
              input->writeEnd().write(std::string_view("pong\n"));
            } else {
              std::lock_guard lock(state->mutex);
              state->done = std::string(line);
              state->changed.notify_all();
            }
          }
          state->pending.erase(0, start);
          if (chunk.empty()) {
            std::lock_guard lock(state->mutex);
            state->done = "ended";
            state->changed.notify_all();
          }
        });
    output_ = output;
    launchError_ = task_.launch();
  }

  ~BenchEngine() {
    input_->writeEnd().close();  // the child ends at the end of its input
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (task_.isRunning() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    output_->readEnd().setReadabilityHandler(nullptr);
  }

  const std::optional<std::string>& launchError() const { return launchError_; }

  // One batch of round trips; what the engine reported ("done 0" when every answer was right).
  std::string batch() {
    {
      std::lock_guard lock(state_->mutex);
      state_->done.clear();
    }
    input_->writeEnd().write("go " + std::to_string(roundsPerBatch) + "\n");
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return !state_->done.empty(); });
    return state_->done;
  }

 private:
  struct State {
    std::string pending;  // reader thread only
    std::mutex mutex;
    std::condition_variable changed;
    std::string done;
  };

  std::shared_ptr<KeychainBridge> bridge_;
  runtime::Task task_;
  std::shared_ptr<runtime::Pipe> input_;
  std::shared_ptr<runtime::Pipe> output_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::optional<std::string> launchError_;
};

// Batches through the bare echo and through the bridge, in turn, so that both see the same
// load on the machine.
void BM_RoundTrips(benchmark::State& state) {
  auto store = std::make_shared<Store>();
  store->put(Store::Set::dataProtection, "bench", "secret 0");
  BenchEngine echo("echo", nullptr);
  BenchEngine keychain("keychain", KeychainBridge::create(store));
  for (const auto* engine : {&echo, &keychain}) {
    if (engine->launchError()) {
      state.SkipWithError(engine->launchError()->c_str());
      return;
    }
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration echoTime{};
  Clock::duration keychainTime{};
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::string echoed = echo.batch();
    const auto middle = Clock::now();
    const std::string answered = keychain.batch();
    const auto end = Clock::now();
    if (echoed != "done 0" || answered != "done 0") {
      state.SkipWithError(("the engines reported " + echoed + " and " + answered).c_str());
      break;
    }
    echoTime += middle - start;
    keychainTime += end - middle;
    state.PauseTiming();
    store->clearCalls();
    state.ResumeTiming();
  }
  const double rounds = double(state.iterations()) * BenchEngine::roundsPerBatch;
  const auto microseconds = [&](Clock::duration time) {
    return std::chrono::duration<double, std::micro>(time).count() / rounds;
  };
  state.counters["echo_us"] = microseconds(echoTime);
  state.counters["keychain_us"] = microseconds(keychainTime);
  state.counters["ratio"] = microseconds(keychainTime) / microseconds(echoTime);
}
BENCHMARK(BM_RoundTrips)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps each finished run so that the ratios can be printed after the table.
class FigureReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (!run.error_occurred) {
        runs_[run.benchmark_name()] = run;
      }
    }
  }

  std::optional<double> counter(const std::string& name, const char* counter) const {
    const auto run = runs_.find(name);
    if (run == runs_.end()) {
      return std::nullopt;
    }
    const auto found = run->second.counters.find(counter);
    if (found == run->second.counters.end()) {
      return std::nullopt;
    }
    return found->second.value;
  }

 private:
  std::map<std::string, Run> runs_;
};

void printRatio(const char* what, std::optional<double> numerator,
                std::optional<double> denominator, const char* target) {
  if (!numerator || !denominator || *denominator == 0) {
    return;
  }
  std::printf("%-52s %6.2f   (%s)\n", what, *numerator / *denominator, target);
}

}  // namespace

int main(int argc, char** argv) {
  runtime::ignoreBrokenPipeSignal();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n");
  printRatio("diagnostics framing (receive) / memchr, bytes/s",
             reporter.counter("BM_ReceiveDiagnostics/real_time", "bytes_per_second"),
             reporter.counter("BM_MemchrScan/diagnostics/real_time", "bytes_per_second"),
             "target >= 0.5");
  printRatio("request framing / memchr, bytes/s",
             reporter.counter("BM_FrameRequests/real_time", "bytes_per_second"),
             reporter.counter("BM_MemchrScan/requests/real_time", "bytes_per_second"),
             "target >= 0.5");
  printRatio("one 4,000,000-byte chunk / one 500,000-byte chunk, bytes/s",
             reporter.counter(
                 "BM_OneChunkOfShortLines/" + std::to_string(keychain::bufferLimit) + "/real_time",
                 "bytes_per_second"),
             reporter.counter("BM_OneChunkOfShortLines/500000/real_time", "bytes_per_second"),
             "linear: about 1");
  if (const auto ratio = reporter.counter("BM_RoundTrips/min_time:2.000/real_time", "ratio")) {
    std::printf("%-52s %6.2f   (%s)\n", "keychain round trip / bare echo round trip, time", *ratio,
                "target <= 3");
    const auto echo = reporter.counter("BM_RoundTrips/min_time:2.000/real_time", "echo_us");
    const auto keychain = reporter.counter("BM_RoundTrips/min_time:2.000/real_time", "keychain_us");
    const auto handOff = reporter.counter("BM_QueueHandOff/real_time", "items_per_second");
    if (echo && keychain && handOff) {
      std::printf("%-52s %6.1f us = echo %.1f us + %.1f us (one queue hand-off alone: %.1f us)\n",
                  "keychain round trip", *keychain, *echo, *keychain - *echo, 1e6 / *handOff);
    }
  }
  return 0;
}
