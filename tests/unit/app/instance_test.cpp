/*
 * Checks what a start makes of its arguments and which role it takes: the primary instance, one
 * that hands its links to a running instance, or one that gives up. A fake desktop answers the
 * questions about display, registration and session bus, and records the calls that have an
 * effect. Each case sets the answers on a fresh fake, calls `claimInstance` once, and compares
 * both the role and the recorded calls, since a right role with a missing or needless call would
 * still be wrong.
 */
#include "app/instance.h"

#include <gtest/gtest.h>

#include "tests/support/fake_web_process_setup.h"

namespace quendrix::app {
namespace {

// A desktop whose answers the test sets, recording what it was asked to do.
class FakeDesktop final : public platform::Desktop {
 public:
  bool displayConfigured() override { return display; }
  // Two flags keep apart a display that is not configured and one that is named but does not open:
  // the second is `display` true with `reachable` false.
  bool openDisplay() override { return display && reachable; }
  platform::Registration registerInstance(bool launcher) override {
    registeredAsLauncher = launcher;
    return registration;
  }
  bool hasSessionBus() override { return bus; }
  bool instanceRunning() override { return running; }
  void forgetSessionBus() override { busForgotten = true; }
  void forward(const std::vector<std::string>& links) override { forwarded = links; }
  std::optional<platform::WebSandbox> webSandbox() override { return std::nullopt; }
  platform::WebProcessSetup& webProcessSetup() override { return webProcesses; }
  platform::Toolkit toolkit() const override { return platform::Toolkit::gtk3; }
  bool gpuRenderNode() const override { return false; }
  void runErrorAlert(const platform::ErrorAlert&) override {}
  platform::DesktopServices services(const std::optional<std::filesystem::path>&,
                                     const platform::StoragePlaces&,
                                     const std::shared_ptr<platform::ShellLog>&) override {
    return {};
  }
  int run(std::shared_ptr<platform::ApplicationDelegate>,
          const std::vector<std::string>&) override {
    return 0;
  }

  bool display = true;
  bool reachable = true;
  platform::Registration registration = platform::Registration::primary;
  bool bus = true;
  bool running = false;
  // Empty until `registerInstance` is called, so comparing it with a plain bool also fails when no
  // registration took place.
  std::optional<bool> registeredAsLauncher;
  bool busForgotten = false;
  // Set by the call itself, so handing over an empty list of links still differs from not handing
  // over.
  std::optional<std::vector<std::string>> forwarded;
  FakeWebProcessSetup webProcesses;
};

// The first argument is dropped as the program's name. What looks like an option stays a link, as
// does an empty argument; only the entry with the bytes ff fe, which are not UTF-8, falls out.
TEST(Instance, EveryArgumentAfterTheProgramIsALinkWhenItIsText) {
  const std::vector<std::string> arguments{
      "/usr/bin/quendrix", "quendrix://open?view=alerts", "--help", "", "not utf-8 \xff\xfe",
      "caf\xc3\xa9"};
  EXPECT_EQ(linksFromArguments(arguments),
            (std::vector<std::string>{"quendrix://open?view=alerts", "--help", "", "caf\xc3\xa9"}));
  EXPECT_TRUE(linksFromArguments(std::vector<std::string>{"/usr/bin/quendrix"}).empty());
  // Even the program's name may be absent, so skipping the first entry must not run past the end
  // of an empty list.
  EXPECT_TRUE(linksFromArguments({}).empty());
}

TEST(Instance, RoleForEachDesktop) {
  using platform::Registration;
  struct Case {
    const char* name;
    bool display;
    Registration registration;
    bool bus;
    bool running;
    InstanceRole role;
    bool launcher;
    bool forwards;
    bool forgetsBus;
  };
  // Display, registration, bus and running are the answers given; role, launcher, forwards and
  // forgetsBus are what must follow. Without a display the start registers as a launcher, and
  // `running` then decides between handing over and giving up. The bus is forgotten in one case
  // alone, a primary instance without a bus.
  const Case cases[] = {
      {"first start", true, Registration::primary, true, false, InstanceRole::primary, false, false,
       false},
      {"first start without a bus", true, Registration::primary, false, false,
       InstanceRole::primary, false, false, true},
      {"second start", true, Registration::remote, true, true, InstanceRole::forwarded, false, true,
       false},
      {"no display, instance running", false, Registration::remote, true, true,
       InstanceRole::forwarded, true, true, false},
      {"no display, none running", false, Registration::remote, true, false,
       InstanceRole::noDisplay, true, false, false},
      {"no display, no bus", false, Registration::failed, false, false, InstanceRole::noDisplay,
       true, false, false},
      {"registration fails", true, Registration::failed, true, false, InstanceRole::failed, false,
       false, false},
  };
  const std::vector<std::string> links{"quendrix://open?view=alerts"};
  for (const auto& c : cases) {
    FakeDesktop desktop;
    desktop.display = c.display;
    desktop.registration = c.registration;
    desktop.bus = c.bus;
    desktop.running = c.running;
    EXPECT_EQ(claimInstance(desktop, links), c.role) << c.name;
    EXPECT_EQ(desktop.registeredAsLauncher, c.launcher) << c.name;
    EXPECT_EQ(desktop.forwarded.has_value(), c.forwards) << c.name;
    if (c.forwards) {
      EXPECT_EQ(*desktop.forwarded, links) << c.name;
    }
    EXPECT_EQ(desktop.busForgotten, c.forgetsBus) << c.name;
  }
}

// A display that is named but cannot be reached: the toolkit would end the process as the
// primary instance registers, so the start only hands over.
TEST(Instance, AnUnreachableDisplayOnlyHandsOver) {
  for (const bool running : {true, false}) {
    FakeDesktop desktop;
    desktop.reachable = false;
    desktop.registration = platform::Registration::remote;
    desktop.running = running;
    // `display` keeps its default of true here, so what sets this start apart from an ordinary
    // second one is `openDisplay` returning false. The outcome matches the rows without a display
    // above.
    EXPECT_EQ(claimInstance(desktop, {}),
              running ? InstanceRole::forwarded : InstanceRole::noDisplay);
    EXPECT_EQ(desktop.registeredAsLauncher, true);
  }
}

}  // namespace
}  // namespace quendrix::app
