// Print… from the keyboard: the print dialog comes up over the window without stopping it, and
// Print to File writes the page as a PDF, on white paper whatever the window's look, under the
// page's title in the user's documents folder.

#include <filesystem>
#include <fstream>

#include "tests/e2e/app/fixture_page_test.h"
#include "tests/e2e/app/toolkit_settings.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The first page of the PDF as pixels, through poppler; nothing where it cannot be read.
std::optional<Image> firstPage(const fs::path& pdf, const runtime::Environment& environment) {
  const ToolRun run =
      runTool("pdftoppm", {"-r", "20", "-f", "1", "-l", "1", pdf.string()}, environment);
  if (run.exitStatus != 0) {
    return std::nullopt;
  }
  return imageFromPpm(run.output);
}

class Printing : public FixturePageTest {};

TEST_F(Printing, CtrlPOpensThePrintDialogAndPrintToFileWritesThePageOnWhitePaperInDocuments) {
  // The session has no system bus for the printing system's backend, which would say so on the
  // shell's standard error: printing to a file is all the scenario needs.
  const auto& environment = session().environment();
  const fs::path config = environment.at("XDG_CONFIG_HOME");
  writeToolkitSettings(config, "gtk-print-backends=file\n");
  // The desktop names the documents folder.
  const fs::path documents = fs::path(environment.at("HOME")) / "Papers";
  fs::create_directories(documents);
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
  // The window keeps its dark look; the page has no background of its own.
  startWithPage("paper");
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
      environment);
  ASSERT_EQ(click.exitStatus, 0) << click.errors;
  // The name comes from the page's title, made safe for a file.
  const fs::path pdf = documents / "Quarterly report: Q1-Q2.pdf";
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  std::error_code error;
  while (std::chrono::steady_clock::now() < deadline &&
         !(fs::exists(pdf, error) && fs::file_size(pdf, error) > 1000)) {
    std::this_thread::sleep_for(100ms);
  }

  settle("printed");
  if (!fs::exists(pdf)) {
    std::string found;
    for (const auto& entry : fs::directory_iterator(documents)) {
      found += " " + entry.path().filename().string();
    }
    FAIL() << "nothing printed to " << pdf << "; the folder holds:" << found;
  }
  std::this_thread::sleep_for(500ms);  // written to its end
  std::ifstream in(pdf, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  const ToolRun text = runTool("pdftotext", {pdf.string(), "-"}, environment);
  ASSERT_EQ(text.exitStatus, 0) << text.errors;
  EXPECT_NE(text.output.find("Printable quendrix page"), std::string::npos) << text.output;

  // The paper is white: beside the title, where the window's colour lay behind the page, and
  // everywhere but the text.
  const auto page = firstPage(pdf, environment);
  ASSERT_TRUE(page) << "poppler does not read the PDF";
  const Rgb besideTitle = page->at(page->width() * 9 / 10, page->height() * 6 / 100);
  const Rect whole{0, 0, page->width(), page->height()};
  const double white =
      static_cast<double>(page->count(whole,
                                      [](Rgb c) {
                                        return distance(c, Rgb{255, 255, 255}) <= 3;
                                      })) /
      (static_cast<double>(whole.width) * whole.height);
  std::cout << "[ figure ] the PDF: " << fs::file_size(pdf) << " bytes; beside the title "
            << describe(besideTitle) << "; white: " << white * 100 << " % of the page\n";
  EXPECT_LE(distance(besideTitle, Rgb{255, 255, 255}), 3) << describe(besideTitle);
  EXPECT_GE(white, 0.97);
}

}  // namespace
}  // namespace quendrix::e2e
