// Every signal the adapters connect exists on the real objects: a toolkit that renames one still
// compiles, and the shell would silently stop hearing it.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/menu.h"
#include "platform/gio/desktop_notifier.h"
#include "platform/glib/signal_closure.h"
#include "platform/gtk3/application_adapter.h"
#include "platform/gtk3/question_dialogs.h"
#include "platform/gtk3/window_adapter.h"
#include "tests/e2e/desktop/gtk_test_support.h"

namespace quendrix::platform::gtk3 {
namespace {

// Hears nothing: the test is about what gets connected, not what arrives.
class SilentDelegate final : public WebViewDelegate {
 public:
  // Allowing each navigation keeps the delegate from influencing what the adapters do.
  NavigationPolicy decidePolicyForNavigation(const NavigationAction&) override {
    return NavigationPolicy::allow;
  }
  void createWebViewForNavigation(const NavigationAction&) override {}
  void userDidInteract() override {}
  void didCommitNavigation() override {}
  // The completion goes away with the argument, unanswered. The test below loads no page, so no
  // page is waiting for it.
  void runOpenPanel(FileChooserCompletion) override {}
  void runScriptDialog(const ScriptDialogRequest&, ScriptDialogCompletion) override {}
  void didReceiveScriptMessage(const ScriptMessageBody&) override {}
  void decideDownloadDestination(std::shared_ptr<Download>, const std::string&) override {}
  void webProcessEnded(WebProcessEnd) override {}
  void webProcessResponsivenessChanged(bool) override {}
  void didFinishLoad(const std::optional<std::string>&) override {}
  void webViewDidClose() override {}
  void beforeUnloadQuestionShown() override {}
};

// The adapters are built as the application would build them, since a connection is tried only
// when its object is made. An adapter added later needs a step here to be covered.
TEST(SignalNames, EveryConnectionTheAdaptersMakeFindsItsSignal) {
  if (!gtk_init_check(nullptr, nullptr)) {
    GTEST_SKIP() << "no display";
  }
  // The list belongs to the whole process and may hold names from earlier tests, so it is compared
  // with this copy and not with an empty list.
  const std::vector<std::string> before = glib::missingSignals();
  {
    auto application = ApplicationAdapter::create();
    application->installMainMenu(app::mainMenu());
    gio::DesktopNotifier notifier(G_APPLICATION(application->gtkApplication()));
    WindowDescription description;
    description.contentWidth = 400;
    description.contentHeight = 300;
    auto window = application->createWindow(description);
    auto delegate = std::make_shared<SilentDelegate>();
    auto view = application->createWebView({{"quendrix"}, true, {}}, delegate);
    window->setContentView(*view);
    QuestionDialogs questions;
    // Beginning a question makes the dialog's connections. The returned function takes the
    // question back, so no one has to answer it.
    const auto withdraw =
        questions.beginQuestion(*window, {"Quit?", "", {"Quit", "Cancel"}}, [](std::size_t) {});
    withdraw();
    // Lets work that was put off to the main context happen while the objects still exist.
    desktop_test::spinFor(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(glib::missingSignals(), before);
}

TEST(SignalNames, AConnectionToASignalOrPropertyTheTypeLacksIsCaughtAndNotMade) {
  if (!gtk_init_check(nullptr, nullptr)) {
    GTEST_SKIP() << "no display";
  }
  std::vector<std::string> expected = glib::missingSignals();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The plus sign turns the lambda into a plain function pointer.
  const auto ignored = +[](GtkWidget*, gpointer) noexcept {};
  // A result other than zero is the id of a connection that was made; zero means that none was.
  EXPECT_NE(glib::connectSignal(window, "destroy", ignored), 0u);
  EXPECT_NE(glib::connectSignal(window, "notify::title", ignored), 0u);
  EXPECT_EQ(glib::connectSignal(window, "destroyed", ignored), 0u);
  // Every GObject has the notify signal, so looking up the signal alone would accept this. The
  // property named after the colons has to be looked up too.
  EXPECT_EQ(glib::connectSignal(window, "notify::no-such-property", ignored), 0u);
  auto owner = std::make_shared<int>(0);
  // GTK's own signal is "size-allocate". The weak form must refuse the wrong name just as the
  // plain one does.
  EXPECT_EQ(glib::connectWeak(
                window, "size-allocated", std::weak_ptr(owner),
                +[](int& heard, GtkWidget*, GdkRectangle*) noexcept { ++heard; }),
            0u);
  // The names are added in the order of the attempts above, each as the object's type and then the
  // name asked for.
  expected.insert(expected.end(), {"GtkWindow::destroyed", "GtkWindow::notify::no-such-property",
                                   "GtkWindow::size-allocated"});
  EXPECT_EQ(glib::missingSignals(), expected);
  // GTK itself holds a reference to a toplevel window, so it has to be destroyed explicitly.
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace quendrix::platform::gtk3
