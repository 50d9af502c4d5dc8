// What the engine does through the shell: a secret stored and read back through the bridge and
// the session's real keyring; and the engine's death, which the window reports.

#include <signal.h>

#include "tests/e2e/app/demo_app_test.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;

class EngineServices : public DemoAppTest {};

TEST_F(EngineServices, TheSecretsPanelStoresAndReadsThroughTheKeyring) {
  const std::string secret = "s3cret value #42";
  ASSERT_TRUE(page->show("providers"));
  ASSERT_TRUE(journal().waitFor("view", {{"view", "providers"}}));
  ASSERT_TRUE(page->focus("secret-value"));
  ASSERT_TRUE(keyboard().type(secret));

  ASSERT_TRUE(page->activate("secret-store"));
  const auto stored = journal().waitFor("secret-stored", {{"account", "demo-api-key"}});
  ASSERT_TRUE(stored) << journal().text();
  EXPECT_EQ(stored->at("ok"), true);

  ASSERT_TRUE(page->activate("secret-read"));
  const auto read = journal().waitFor("secret-read", {{"account", "demo-api-key"}});
  ASSERT_TRUE(read) << journal().text();
  EXPECT_EQ(read->at("ok"), true);
  EXPECT_EQ(read->at("matches"), true) << "the value read differs from the one stored";

  // The item is the keyring's, under the shell's service.
  const ToolRun lookup =
      runTool("secret-tool", {"lookup", "service", "quendrix.app", "account", "demo-api-key"},
              session().environment());
  EXPECT_EQ(lookup.exitStatus, 0) << lookup.errors;
  EXPECT_EQ(lookup.output, secret);
  settle("secret-read");
}

TEST_F(EngineServices, AKilledEngineLeavesTheStopPage) {
  const auto engine = app->engine();
  ASSERT_TRUE(engine) << "no engine below the shell";
  ASSERT_EQ(::kill(*engine, SIGKILL), 0);

  // The page gives way to one centred line on the window's dark colour.
  const Rect area = pageArea(window);
  waitForScreen(
      [&](const Image& image) {
        const auto line = statusLine(image, area, darkBackground);
        return line && line->width > 300;
      },
      30s);
  const Image stopped = settle("stopped");
  const auto line = statusLine(stopped, area, darkBackground);
  ASSERT_TRUE(line) << "no stop page; see " << screenshots();
  EXPECT_GT(line->width, 300) << "shorter than the stop message: " << describe(*line);
  EXPECT_NEAR(line->x + line->width / 2.0, window.frame.x + window.frame.width / 2.0, 3);
  // The window stays, with its menu, until the user quits.
  EXPECT_TRUE(app->process().running());
  EXPECT_EQ(windowsOfType("normal").size(), 1u);
  EXPECT_TRUE(journal().find("engine-stopped").empty()) << "the engine ended on its own";

  // The log (standard error, without a journal) says how the engine ended, and nothing else.
  ::kill(*app->shell(0ms), SIGTERM);
  ASSERT_TRUE(app->waitForEnd(30s));
  EXPECT_EQ(app->process().errors(), "quendrix: shell: the engine ended by signal 9\n");
  app.reset();
}

}  // namespace
}  // namespace quendrix::e2e
