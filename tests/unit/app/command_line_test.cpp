/*
 * Checks parseCommandLine, which sorts the arguments of a start into run, help, version or a bad
 * option, and answerFor, which turns that result into output text, error text and an exit status.
 * The first test covers the choice; the others build their Commands by hand, so they do not depend
 * on the parser.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace quendrix::app {
namespace {

// Help wins wherever it stands: "-x --help" and "--help --version" both give help. Of several
// unknown options the first is reported, "-a" before "-b". Options match whole and by case, so
// "--Help" and "--background=1" are refused, while " --help" starts with a space and so is no
// option.
TEST(CommandLine, EachStartIsAnsweredOrRun) {
  struct Case {
    std::vector<std::string> arguments;
    CommandKind kind;
    std::string badOption;
  } cases[] = {
      {{"quendrix"}, CommandKind::run, ""},
      {{}, CommandKind::run, ""},
      {{"quendrix", "quendrix://open?view=alerts"}, CommandKind::run, ""},
      {{"quendrix", "--background"}, CommandKind::run, ""},
      {{"--help"}, CommandKind::run, ""},  // the program's own path is never an option
      {{"quendrix", "--help"}, CommandKind::help, ""},
      {{"quendrix", "-h"}, CommandKind::help, ""},
      {{"quendrix", "--background", "--help"}, CommandKind::help, ""},
      {{"quendrix", "-x", "--help"}, CommandKind::help, ""},
      {{"quendrix", "--version"}, CommandKind::version, ""},
      {{"quendrix", "quendrix://open", "--version"}, CommandKind::version, ""},
      {{"quendrix", "--help", "--version"}, CommandKind::help, ""},
      {{"quendrix", "-x"}, CommandKind::badOption, "-x"},
      {{"quendrix", "--frobnicate"}, CommandKind::badOption, "--frobnicate"},
      {{"quendrix", "--background", "-v"}, CommandKind::badOption, "-v"},
      {{"quendrix", "--background=1"}, CommandKind::badOption, "--background=1"},
      {{"quendrix", "--Help"}, CommandKind::badOption, "--Help"},
      {{"quendrix", "-"}, CommandKind::badOption, "-"},
      {{"quendrix", "quendrix://a", "-a", "-b"}, CommandKind::badOption, "-a"},
      {{"quendrix", " --help"}, CommandKind::run, ""},  // a link, though not a valid one
  };
  for (const auto& c : cases) {
    const Command command = parseCommandLine(c.arguments);
    EXPECT_EQ(command.kind, c.kind) << testing::PrintToString(c.arguments);
    EXPECT_EQ(command.badOption, c.badOption) << testing::PrintToString(c.arguments);
  }
}

TEST(CommandLine, AnswersGoToTheirStreamWithTheirStatus) {
  const Answer help = answerFor({CommandKind::help, {}});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* word : {"--background", "quendrix:", "--version", "Usage:"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  const Answer version = answerFor({CommandKind::version, {}});
  EXPECT_EQ(version, (Answer{"quendrix " QUENDRIX_VERSION "\n", "", 0}));

  const Answer bad = answerFor({CommandKind::badOption, "--frobnicate"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "quendrix: unknown option '--frobnicate'; see 'quendrix --help'\n");
  // A start that runs has nothing to answer, so the result must equal a default Answer.
  EXPECT_EQ(answerFor({CommandKind::run, {}}), Answer{});
}

TEST(CommandLine, AnUnknownOptionIsNamedOnOneHarmlessLine) {
  // Five bytes become question marks, one for each byte and not for each character: one stands
  // before "]0;x" and four after it.
  const Answer bad = answerFor({CommandKind::badOption, "-\x1b]0;x\a\n\xc3\xa9"});
  // The escape, the bell, the line feed and both bytes of the accented letter.
  EXPECT_EQ(bad.err, "quendrix: unknown option '-?]0;x" + std::string(4, '?') +
                         "'; see 'quendrix --help'\n");
  // The fixed text takes 51 bytes, so if it stays whole, a line under 140 leaves at most 88 for
  // this option of 501 bytes.
  const Answer longOne = answerFor({CommandKind::badOption, "-" + std::string(500, 'a')});
  EXPECT_LT(longOne.err.size(), 140u);
}

}  // namespace
}  // namespace quendrix::app
