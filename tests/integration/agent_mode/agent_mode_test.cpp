#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/json.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/process.h"
#include "runtime/resource_folder.h"
#include "tests/support/child_process.h"
#include "tests/support/current_environment.h"
#include "tests/support/engine_folder.h"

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
class Installation : public testing::EngineFolder {
 public:
  explicit Installation(std::optional<std::string> engineScript)
      : EngineFolder(std::move(engineScript)) {
    fs::create_directories(root() / "bin");
    fs::copy_file(fs::path(QUENDRIX_BINARY_DIR) / "bin" / "quendrix", shell());
  }

  fs::path shell() const { return root() / "bin" / "quendrix"; }
};

struct ShellRun {
  int exitStatus = -1;
  std::string output;  // the shell's own standard output and error
  std::chrono::milliseconds elapsed{};
};

// Runs the shell in agent mode with the test's environment and a pile of extra variables.
ShellRun runAgent(const Installation& installation) {
  runtime::Environment environment = testing::currentEnvironment();
  for (int i = 0; i < 200; ++i) {
    environment["QUENDRIX_NOISE_" + std::to_string(i)] = "x";
  }
  environment["NODE_OPTIONS"] = "--require /nonexistent";

  const auto start = std::chrono::steady_clock::now();
  testing::ChildProcess shell(installation.shell(), {"--background"}, environment);
  EXPECT_EQ(shell.launchError(), std::nullopt);
  const auto termination = shell.waitForEnd(30s);
  EXPECT_TRUE(termination);
  ShellRun run;
  run.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  shell.waitForClose(5s);
  run.output = shell.output() + shell.errors();
  if (termination) {
    run.exitStatus = termination->reason == runtime::TerminationReason::exit
                         ? termination->status
                         : 128 + termination->status;
  }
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
  // Only the engine's diagnostics and an unexpected end reach the log (standard error here,
  // without a journal), tagged.
  struct Case {
    const char* name;
    std::string script;
    std::string output;
  } cases[] = {
      {"exit 1", "exit 1\n", "quendrix: shell: the engine ended with status 1\n"},
      {"killed", "kill -KILL $$\n", "quendrix: shell: the engine ended by signal 9\n"},
      {"writes on stderr then exits", "echo 'engine: fatal' >&2; exit 70\n",
       "quendrix: engine: engine: fatal\nquendrix: shell: the engine ended with status 70\n"},
      {"sleeps briefly", "sleep 0.3\n", ""},
  };
  for (const auto& c : cases) {
    Installation installation(c.script);
    const ShellRun run = runAgent(installation);
    EXPECT_EQ(run.exitStatus, 0) << c.name;
    // The two lines come from two threads, in either order.
    auto lines = [](std::string text) {
      std::vector<std::string> all;
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);) {
        all.push_back(line);
      }
      std::sort(all.begin(), all.end());
      return all;
    };
    EXPECT_EQ(lines(run.output), lines(c.output)) << c.name;
    // One 0.2-second slice past the engine at most, with room for a loaded machine.
    EXPECT_LT(run.elapsed, 2s) << c.name;
  }
}

// What the engine started and left behind, ignoring SIGTERM, ends with the agent: asked first,
// killed 3 s later.
TEST_F(AgentMode, NothingTheEngineStartedOutlivesTheAgent) {
  Installation installation("(trap '' TERM; exec sleep 30) &\necho $! > \"$OUT\"\nexit 0\n");
  const ShellRun run = runAgent(installation);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_LT(run.elapsed, 6s);
  const pid_t grandchild = std::stoi(readFile(installation.out()));
  // This test adopts orphans: the grandchild ends here, and is reaped here.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  int status = 0;
  pid_t reaped = 0;
  while ((reaped = ::waitpid(grandchild, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(reaped, grandchild) << "the grandchild outlived the agent";
  if (reaped == grandchild) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  } else {
    ::kill(grandchild, SIGKILL);
    ::waitpid(grandchild, &status, 0);
  }
}

TEST_F(AgentMode, MissingNodeOrResourcesEndSilentlyWithZero) {
  Installation withoutNode(std::nullopt);
  ShellRun run = runAgent(withoutNode);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, "");

  Installation withoutResources(std::nullopt);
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
  // Its diagnostic line is kept; its requests, whatever their letter case, never are.
  EXPECT_EQ(run.output, "quendrix: engine: engine starting\n");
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
