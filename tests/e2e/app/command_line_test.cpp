// The command line answers: help and version on standard output, an unknown option refused
// with one line, and one plain line where there is no display; with no running window and with
// one, which only a link reaches.

#include "tests/e2e/app/fixture_page_test.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* noDisplay =
    "quendrix: cannot open a window: no display; set DISPLAY or WAYLAND_DISPLAY, or use "
    "--background\n";

struct Case {
  std::vector<std::string> arguments;
  bool display;
  int status;
  std::string outputStart;  // what standard output begins with
  std::string errors;       // all of standard error
  bool bus = true;
};

const Case answeredAlike[] = {
    {{"--help"}, true, 0, "Usage: quendrix [LINK...]\n", ""},
    {{"-h"}, true, 0, "Usage: quendrix [LINK...]\n", ""},
    {{"--version"}, true, 0, "quendrix 0.1.0\n", ""},
    {{"--background", "--help"}, true, 0, "Usage: quendrix [LINK...]\n", ""},
    {{"--help"}, false, 0, "Usage: quendrix [LINK...]\n", ""},
    {{"-x"}, true, 2, "", "quendrix: unknown option '-x'; see 'quendrix --help'\n"},
    {{"quendrix://open?view=alerts", "--frobnicate"},
     true,
     2,
     "",
     "quendrix: unknown option '--frobnicate'; see 'quendrix --help'\n"},
};

class CommandLine : public FixturePageTest {
 protected:
  void expectAnswer(const Case& c, const std::string& when) {
    const ToolRun run = runShell(c.arguments, c.display, c.bus);
    const std::string name = ::testing::PrintToString(c.arguments) +
                             (c.display ? "" : " without a display") +
                             (c.bus ? "" : " without a bus") + ", " + when;
    EXPECT_EQ(run.exitStatus, c.status) << name << ": " << run.errors;
    EXPECT_TRUE(run.output.starts_with(c.outputStart)) << name << ": " << run.output;
    if (c.outputStart.empty()) {
      EXPECT_EQ(run.output, "") << name;
    }
    EXPECT_EQ(run.errors, c.errors) << name;
  }
};

TEST_F(CommandLine, EveryStartAnswersWithAndWithoutARunningWindow) {
  layOut("window");
  for (const Case& c : answeredAlike) {
    expectAnswer(c, "none running");
  }
  expectAnswer({{}, false, 1, "", noDisplay}, "none running");
  expectAnswer({{"quendrix://open?view=alerts"}, false, 1, "", noDisplay}, "none running");
  // Over ssh without X forwarding or a session bus.
  expectAnswer({{}, false, 1, "", noDisplay, false}, "none running");
  EXPECT_TRUE(windowsOfType("normal").empty()) << "a start that answered opened a window";
  EXPECT_EQ(log().count("started app"), 0u) << "a start that answered started the engine";

  launch();
  for (const Case& c : answeredAlike) {
    expectAnswer(c, "one running");
  }
  // Without a bus the running window cannot be reached either.
  expectAnswer({{"quendrix://open?view=alerts"}, false, 1, "", noDisplay, false}, "one running");
  EXPECT_EQ(log().count("go alerts"), 0u) << "a refused start handed its link over:\n"
                                          << log().text();
  // A link still reaches the running window, with a display or without one.
  expectAnswer({{"quendrix://open?view=alerts"}, true, 0, "", ""}, "one running");
  EXPECT_TRUE(log().waitFor("go alerts", 1, 20s)) << log().text();
  expectAnswer({{"quendrix://open?view=projects"}, false, 0, "", ""}, "one running");
  EXPECT_TRUE(log().waitFor("go projects", 1, 20s)) << log().text();
  EXPECT_EQ(windowsOfType("normal").size(), 1u);
  EXPECT_EQ(log().count("ready"), 1u) << "the page was loaded again:\n" << log().text();
}

}  // namespace
}  // namespace quendrix::e2e
