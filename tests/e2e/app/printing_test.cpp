// Print… from the keyboard: the print dialog comes up over the window without stopping it, and
// printing to a file writes the page as a PDF.

#include <filesystem>
#include <fstream>

#include "tests/e2e/app/fixture_page_test.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class Printing : public FixturePageTest {
 protected:
  // Print to File writes into the folder the shell was started in, which is the test's own.
  static fs::path printed() { return fs::current_path() / "output.pdf"; }
  void SetUp() override {
    fs::remove(printed());
    FixturePageTest::SetUp();
  }
  void TearDown() override {
    FixturePageTest::TearDown();
    fs::remove(printed());
  }
};

TEST_F(Printing, CtrlPOpensThePrintDialogAndPrintingToAFileWritesThePage) {
  // The session has no system bus for the printing system's backend, which would say so on the
  // shell's standard error: printing to a file is all the scenario needs.
  const fs::path gtkConfig = fs::path(session().environment().at("XDG_CONFIG_HOME")) / "gtk-3.0";
  fs::create_directories(gtkConfig);
  std::ofstream(gtkConfig / "settings.ini") << "[Settings]\ngtk-print-backends=file\n";
  startWithPage("window");
  ASSERT_TRUE(keyboard().press("ctrl+p"));
  ASSERT_TRUE(log().waitFor("key ctrl+p", 1, 10s)) << "the page did not see the key first";
  const auto dialog = waitForWindow("dialog", "Print", 20s);
  ASSERT_TRUE(dialog) << "no print dialog; shell errors: " << app->process().errors();
  settle("print-dialog");

  // Print to File is the one printer of the session. It is chosen in the list, then the header
  // bar's Print button is clicked.
  ASSERT_TRUE(keyboard().focus(dialog->id));
  ASSERT_TRUE(keyboard().press("Down"));
  std::this_thread::sleep_for(300ms);
  const Rect& frame = dialog->frame;
  const ToolRun click = runTool(
      "xdotool",
      {"mousemove", std::to_string(frame.right() - 45), std::to_string(frame.y + 25), "click", "1"},
      session().environment());
  ASSERT_EQ(click.exitStatus, 0) << click.errors;
  const fs::path pdf = printed();
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  std::error_code error;
  while (std::chrono::steady_clock::now() < deadline &&
         !(fs::exists(pdf, error) && fs::file_size(pdf, error) > 1000)) {
    std::this_thread::sleep_for(100ms);
  }

  settle("printed");
  ASSERT_TRUE(fs::exists(pdf)) << "nothing printed to " << pdf;
  std::this_thread::sleep_for(500ms);  // written to its end
  std::ifstream in(pdf, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  // The page's text, through poppler or else ghostscript.
  ToolRun text = runTool("pdftotext", {pdf.string(), "-"}, session().environment());
  if (!text.exitStatus) {
    text = runTool(
        "gs", {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=txtwrite", "-sOutputFile=-", pdf.string()},
        session().environment());
  }
  if (!text.exitStatus) {
    GTEST_SKIP() << "neither pdftotext nor gs reads the PDF's text here";
  }
  EXPECT_NE(text.output.find("Printable quendrix page"), std::string::npos) << text.output;
}

}  // namespace
}  // namespace quendrix::e2e
