#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "runtime/process.h"
#include "runtime/resource_folder.h"
#include "tests/support/current_environment.h"

namespace quendrix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// No white space outside strings.
bool isCompactJson(const std::string& text) {
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      return false;
    }
  }
  return true;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// An installed layout in a temporary folder: bin/quendrix beside share/quendrix, whose node is
// a small shell script standing in for the engine.
class Installation {
 public:
  explicit Installation(const std::string& engineScript) {
    root_ = fs::temp_directory_path() /
            ("quendrix-agent-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    fs::copy_file(fs::path(QUENDRIX_BINARY_DIR) / "bin" / "quendrix", root_ / "bin" / "quendrix");
    fs::create_directories(resources() / "engine" / "bin");
    std::ofstream(resources() / "engine" / "bin" / "quendrix.js") << "// not read\n";
    if (!engineScript.empty()) {
      fs::create_directories(resources() / "node" / "bin");
      const auto node = resources() / "node" / "bin" / "node";
      std::ofstream(node) << "#!/bin/sh\nOUT='" << out().string() << "'\n" << engineScript;
      ::chmod(node.c_str(), 0755);
    }
  }
  ~Installation() { fs::remove_all(root_); }

  fs::path resources() const { return root_ / "share" / "quendrix"; }
  fs::path out() const { return root_ / "out"; }
  fs::path shell() const { return root_ / "bin" / "quendrix"; }

 private:
  static inline int counter_ = 0;
  fs::path root_;
};

struct ShellRun {
  int exitStatus = -1;
  std::string output;  // the shell's own standard output and error
  std::chrono::milliseconds elapsed{};
};

// Runs the shell in agent mode with the test's environment and a pile of extra variables.
ShellRun runAgent(const Installation& installation) {
  runtime::Environment environment = testing::currentEnvironment();
  for (int i = 0; i < 200; ++i)
    environment["QUENDRIX_NOISE_" + std::to_string(i)] = "x";
  environment["NODE_OPTIONS"] = "--require /nonexistent";

  runtime::Task shell;
  shell.setExecutable(installation.shell());
  shell.setArguments({"--background"});
  shell.setEnvironment(environment);
  shell.setStandardInput(runtime::NullDevice{});
  auto output = runtime::Pipe::make();
  shell.setStandardOutput(output);
  shell.setStandardError(output);

  std::mutex mutex;
  std::condition_variable changed;
  ShellRun run;
  bool outputEnded = false;
  bool ended = false;
  output->readEnd().setReadabilityHandler([&](std::span<const std::byte> chunk) {
    std::lock_guard lock(mutex);
    run.output.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    if (chunk.empty())
      outputEnded = true;
    changed.notify_all();
  });
  shell.setTerminationHandler([&](runtime::Termination termination) {
    std::lock_guard lock(mutex);
    run.exitStatus = termination.reason == runtime::TerminationReason::exit
                         ? termination.status
                         : 128 + termination.status;
    ended = true;
    changed.notify_all();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(shell.launch(), std::nullopt);
  std::unique_lock lock(mutex);
  EXPECT_TRUE(changed.wait_for(lock, 30s, [&] { return ended; }));
  run.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  changed.wait_for(lock, 5s, [&] { return outputEnded; });
  return run;
}

class AgentMode : public ::testing::Test {
 protected:
  void SetUp() override {
    // Orphans come to this process, so an engine the shell failed to reap would show here.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  }
  void TearDown() override {
    int status;
    EXPECT_LE(::waitpid(-1, &status, WNOHANG), 0) << "an engine was left unreaped";
  }
};

TEST_F(AgentMode, EngineGetsItsFilesArgumentsEnvironmentAndOnlyThreeDescriptors) {
  // The shell holds descriptors of its own (its script, saved redirections), so the listing is
  // made by a program that replaces it and opens nothing before it looks.
  Installation installation(R"(
printf '%s\n' "$0" "$@" > "$OUT.arguments"
env | grep -v '^PWD=' | sort > "$OUT.environment"
while read -r line; do case $line in SigBlk*|SigIgn*) echo "$line";; esac; done \
  < /proc/self/status > "$OUT.signals"
echo "stdout is discarded"
exec perl -MPOSIX -e 'open(my $out, ">", shift) or die;
  for my $fd (0 .. 1023) { print $out "$fd\n" if $fd != fileno($out) && POSIX::fstat($fd) }' \
  "$OUT.descriptors"
)");
  const ShellRun run = runAgent(installation);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, "");
  const auto resources = installation.resources().string();
  EXPECT_EQ(readFile(installation.out().string() + ".arguments"),
            resources + "/node/bin/node\n" + resources + "/engine/bin/quendrix.js\nagent\n");
  EXPECT_EQ(readFile(installation.out().string() + ".environment"),
            "HOME=" + runtime::homeFolder().string() +
                "\nPATH=/usr/bin:/bin:/usr/sbin:/sbin\nQUENDRIX_KEYCHAIN=app\n");
  EXPECT_EQ(readFile(installation.out().string() + ".descriptors"), "0\n1\n2\n");
  EXPECT_EQ(readFile(installation.out().string() + ".signals"),
            "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

TEST_F(AgentMode, EngineOutputGoesToTheNullDevice) {
  Installation installation(R"(
exec perl -e 'open(my $out, ">", shift) or die; print $out readlink("/proc/self/fd/1"), "\n"' "$OUT"
)");
  const ShellRun run = runAgent(installation);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(readFile(installation.out()), "/dev/null\n");
}

TEST_F(AgentMode, ExitsZeroSilentlyHoweverTheEngineEnds) {
  struct Case {
    const char* name;
    std::string script;
  } cases[] = {
      {"exit 1", "exit 1\n"},
      {"killed", "kill -KILL $$\n"},
      {"writes on stderr then exits", "echo 'engine: fatal' >&2; exit 70\n"},
      {"sleeps briefly", "sleep 0.3\n"},
  };
  for (const auto& c : cases) {
    Installation installation(c.script);
    const ShellRun run = runAgent(installation);
    EXPECT_EQ(run.exitStatus, 0) << c.name;
    EXPECT_EQ(run.output, "") << c.name;
    // One 0.2-second slice past the engine at most, with room for a loaded machine.
    EXPECT_LT(run.elapsed, 2s) << c.name;
  }
}

TEST_F(AgentMode, MissingNodeOrResourcesEndSilentlyWithZero) {
  Installation withoutNode("");
  ShellRun run = runAgent(withoutNode);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, "");

  Installation withoutResources("");
  fs::remove_all(withoutResources.resources());
  run = runAgent(withoutResources);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, "");
}

// The engine's side of the channel in shell: requests on stderr, replies read from stdin.
TEST_F(AgentMode, KeychainRequestsAreAnsweredInOrderOverTheRealPipes) {
  const std::string account = "agent-mode-test-" + std::to_string(::getpid());
  Installation installation("A='" + account + "'\n" + R"(
echo "engine starting" >&2
printf 'QXKC {"id":1,"op":"set","account":"%s","value":"s\\u00e9cret \\"1\\""}\n' "$A" >&2
printf 'QXKC {"id":2,"op":"get","account":"%s"}\n' "$A" >&2
read -r r1; read -r r2
printf 'qxkc {"id":9,"op":"get","account":"%s"}\n' "$A" >&2
printf 'QXKC {"id":"3","op":"get","account":"%s"}\n' "$A" >&2
printf 'QXKC {"id":4,"op":"delete","account":"%s"}\r\n' "$A" >&2
read -r r4
printf 'QXKC {"id":5,"op":"get","account":"%s"}\n' "$A" >&2
read -r r5
printf '%s\n' "$r1" "$r2" "$r4" "$r5" > "$OUT"
)");
  const ShellRun run = runAgent(installation);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, "");
  std::istringstream lines(readFile(installation.out()));
  std::string line;
  std::vector<boost::json::value> replies;
  while (std::getline(lines, line)) {
    EXPECT_TRUE(isCompactJson(line)) << "not compact: " << line;
    replies.push_back(boost::json::parse(line));
  }
  ASSERT_EQ(replies.size(), 4u);
  EXPECT_EQ(replies[0], boost::json::parse(R"({"id":1,"ok":true})"));
  EXPECT_EQ(replies[1], boost::json::parse(R"({"id":2,"ok":true,"value":"s\u00e9cret \"1\""})"));
  EXPECT_EQ(replies[2], boost::json::parse(R"({"id":4,"ok":true})"));
  EXPECT_EQ(replies[3], boost::json::parse(R"({"id":5,"ok":false})"));
}

}  // namespace
}  // namespace quendrix
