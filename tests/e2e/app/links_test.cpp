// quendrix: links given to a second start of the app, as the desktop hands them over: they
// reach the running window, which stays the only one.

#include "tests/e2e/app/demo_app_test.h"

namespace quendrix::e2e {
namespace {

using namespace std::chrono_literals;

class Links : public DemoAppTest {};

TEST_F(Links, ASecondStartShowsTheViewAndCompletesTheSignInInTheRunningWindow) {
  const ToolRun open = forward("quendrix://open?view=alerts");
  EXPECT_EQ(open.exitStatus, 0) << open.errors;
  EXPECT_EQ(open.output, "");
  EXPECT_EQ(open.errors, "") << "a forwarding start writes nothing";
  EXPECT_TRUE(journal().waitFor("view", {{"view", "alerts"}})) << journal().text();
  ASSERT_EQ(windowsOfType("normal").size(), 1u) << "a second window appeared";
  settle("alerts-from-link");

  // The sign-in callback: the engine receives the account link with its access token, and
  // the page learns that it is signed in.
  const std::size_t before = journal().size();
  const ToolRun signIn = forward("quendrix://auth?state=s1&token=t1");
  EXPECT_EQ(signIn.exitStatus, 0) << signIn.errors;
  const auto linked = journal().waitFor("account-link", {{"state", "s1"}}, before);
  ASSERT_TRUE(linked) << journal().text();
  EXPECT_EQ(linked->at("hasToken"), true);
  EXPECT_TRUE(journal().waitFor("signed-in", {{"linked", true}}, before)) << journal().text();

  const ToolRun providers = forward("quendrix://open?view=providers");
  EXPECT_EQ(providers.exitStatus, 0) << providers.errors;
  EXPECT_TRUE(journal().waitFor("view", {{"view", "providers"}}, before)) << journal().text();
  settle("signed-in");
  EXPECT_EQ(windowsOfType("normal").size(), 1u);
  EXPECT_EQ(journal().find("page-load").size(), 1u) << "a link reloaded the page";
}

}  // namespace
}  // namespace quendrix::e2e
