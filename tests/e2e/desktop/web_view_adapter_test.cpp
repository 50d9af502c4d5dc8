// The web view adapter around a real WebKitWebView in a real window, with a recording delegate.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/storage_places.h"
#include "platform/gtk/theme_settings.h"
#include "platform/gtk/window_style.h"
#include "platform/webkitgtk/web_context.h"
#include "platform/webkitgtk/web_view_adapter.h"
#include "tests/e2e/desktop/gtk_test_support.h"
#include "tests/e2e/desktop/local_server.h"
#include "webhost/context_menu.h"
#include "webhost/page_messages.h"

namespace quendrix::platform::webkitgtk {
namespace {

using desktop_test::LocalServer;
using desktop_test::spinFor;
using desktop_test::waitUntil;

// The tests read these records after running the main context. Dialogs, file panels and downloads
// also keep what is needed to answer them, so a test can choose when that happens.
class RecordingDelegate final : public WebViewDelegate {
 public:
  NavigationPolicy decidePolicyForNavigation(const NavigationAction& action) override {
    const auto& url = action.url;
    // Noted before the decision, so a cancelled navigation is on the list as well.
    navigations.push_back(url.value_or("<none>"));
    // Any URL containing "/blocked" is refused, which covers both "/blocked-frame" and
    // "/blocked-page". A navigation without a URL is allowed.
    const bool blocked = url && url->find("/blocked") != std::string::npos;
    return blocked ? NavigationPolicy::cancel : NavigationPolicy::allow;
  }
  void createWebViewForNavigation(const NavigationAction& action) override {
    newWindows.push_back(action.url.value_or("<none>"));
  }
  void userDidInteract() override { ++interactions; }
  void didCommitNavigation() override { ++commits; }
  void runOpenPanel(FileChooserCompletion completion) override {
    ++openPanels;
    // Only the latest completion is kept. A second panel replaces the first one's completion,
    // which drops it unanswered.
    pendingChooser = std::move(completion);
  }
  void runScriptDialog(const ScriptDialogRequest& request,
                       ScriptDialogCompletion completion) override {
    // The texts are copied into strings of the record's own, since the record is read long after
    // the request is gone.
    dialogs.push_back(
        {request.kind, std::string(request.message), std::string(request.defaultText)});
    // A held dialog leaves the page's script waiting until the test calls or drops the completion.
    // Otherwise the dialog is answered at once with a default answer.
    if (holdDialogs) {
      pendingDialogs.push_back(std::move(completion));
      return;
    }
    completion(ScriptDialogAnswer{});
  }
  void didReceiveScriptMessage(const ScriptMessageBody& body) override { messages.push_back(body); }
  void decideDownloadDestination(std::shared_ptr<Download> download,
                                 const std::string& suggestedFilename) override {
    // The shared pointer is kept so that the download can still be answered after this call has
    // returned.
    downloads.push_back({std::move(download), suggestedFilename});
  }
  void webProcessEnded(WebProcessEnd end) override { processEnds.push_back(end); }
  void didFinishLoad(const std::optional<std::string>& url) override {
    finishedLoads.push_back(url.value_or(""));
  }
  void webViewDidClose() override { ++pageCloses; }
  void beforeUnloadQuestionShown() override { ++beforeUnloadQuestions; }
  void webProcessResponsivenessChanged(bool responsive) override {
    responsiveness.push_back(responsive);
  }

  // The whole URL has to match, so the tests pass it through server.url first.
  bool navigated(const std::string& url) const {
    return std::find(navigations.begin(), navigations.end(), url) != navigations.end();
  }

  std::vector<std::string> navigations;
  std::vector<std::string> newWindows;
  struct Dialog {
    ScriptDialogKind kind;
    std::string message;
    std::string defaultText;
    // Lets whole lists of dialogs be compared in one expectation.
    bool operator==(const Dialog&) const = default;
  };
  std::vector<Dialog> dialogs;
  bool holdDialogs = false;
  std::vector<ScriptDialogCompletion> pendingDialogs;
  int interactions = 0;
  int commits = 0;
  std::vector<ScriptMessageBody> messages;
  std::vector<WebProcessEnd> processEnds;
  std::vector<bool> responsiveness;
  std::vector<std::string> finishedLoads;
  int pageCloses = 0;
  int beforeUnloadQuestions = 0;
  int openPanels = 0;
  FileChooserCompletion pendingChooser;
  struct PendingDownload {
    std::shared_ptr<Download> download;
    std::string suggestedFilename;
  };
  std::vector<PendingDownload> downloads;
};

// One session is made on first use and serves each view in this file, so what a page leaves in it
// can be seen by later tests.
const WebSession& sharedContext() {
  static const WebSession session = createWebSession(app::storagePlaces(runtime::userFolders()));
  return session;
}

// The rules of the application's own view: its message handler and its context menu.
WebViewConfiguration appConfiguration() {
  WebViewConfiguration configuration;
  // The pages below post through this name, so it must stay the same as the one in their scripts.
  configuration.scriptMessageHandlerNames = {"quendrix"};
  configuration.messagesFromMainFrameOnly = webhost::messagesFromMainFrameOnly;
  configuration.contextMenuEntries = webhost::pageContextMenuEntries(/*inspection=*/false);
  return configuration;
}

class WebViewAdapterTest : public ::testing::Test {
 protected:
  // The window is real and shown, as some tests depend on what is drawn. The delegate is made
  // first because the view is created with it.
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) {
      // A skip here leaves view and window null, and GoogleTest still calls TearDown, hence the
      // check of the window there.
      GTEST_SKIP() << "no display";
    }
    delegate = std::make_shared<RecordingDelegate>();
    view = WebViewAdapter::create(sharedContext(), appConfiguration(), delegate);
    window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(window, 400, 300);
    gtk_container_add(GTK_CONTAINER(window), view->widget());
    gtk_widget_show_all(GTK_WIDGET(window));
  }
  void TearDown() override {
    // The test's share of the view goes first, then the window is destroyed with whatever it still
    // contains.
    view.reset();
    if (window) {
      gtk_widget_destroy(GTK_WIDGET(window));
    }
  }

  // Loads a page from the server and waits until it has run its scripts.
  void loadAndWait(const std::string& path, const std::string& readyMessage = "ready") {
    // The wait ends at once if the ready message is already recorded, so a test that loads twice
    // should clear the messages in between. A failed assertion leaves only this helper, and the
    // test itself goes on.
    view->load(UrlRequest{server.url(path)});
    ASSERT_TRUE(waitUntil([&] { return hasMessage(readyMessage); })) << path;
  }
  bool hasMessage(const std::string& text) const {
    // The body is compared as an optional string, so a recorded body that was not a string never
    // matches, not even for an empty text.
    return std::find(delegate->messages.begin(), delegate->messages.end(),
                     ScriptMessageBody(text)) != delegate->messages.end();
  }
  // The argument is JavaScript source, not the text itself: "'done'" posts done, while an unquoted
  // word would be read as a variable.
  void post(const std::string& expression) {
    view->evaluateJavaScript("window.webkit.messageHandlers.quendrix.postMessage(" + expression +
                             ")");
  }

  // Pages put this at their end, so the message is sent after the scripts above it have run.
  static constexpr const char* ready =
      "<script>window.webkit.messageHandlers.quendrix.postMessage('ready')</script>";

  // Members are destroyed in reverse order, so the server, declared first, outlives the delegate
  // and the view.
  LocalServer server;
  std::shared_ptr<RecordingDelegate> delegate;
  std::shared_ptr<WebViewAdapter> view;
  // Not an owning pointer: GTK keeps the toplevel until TearDown destroys it.
  GtkWindow* window = nullptr;
};

TEST_F(WebViewAdapterTest, EveryFrameAndRedirectAsksThePolicyByURL) {
  server.route("/main", LocalServer::page(std::string("<iframe src='/frame'></iframe>") + ready));
  server.route("/frame", LocalServer::page("frame"));
  server.route("/hop", LocalServer::redirectTo("/landing"));
  server.route("/landing", LocalServer::page(std::string("landed") + ready));

  loadAndWait("/main");
  // The policy is asked before a request goes out, so once the server has seen the frame, the
  // delegate's record of it is complete.
  EXPECT_TRUE(waitUntil([&] { return server.received("/frame"); }));
  EXPECT_TRUE(delegate->navigated(server.url("/main")));
  EXPECT_TRUE(delegate->navigated(server.url("/frame")));

  loadAndWait("/landing");
  // The direct load asks about /landing as well, so the list is emptied before the redirect is
  // followed.
  delegate->navigations.clear();
  delegate->messages.clear();
  loadAndWait("/hop");
  // The redirect must ask twice, once for the address given and once for the one it leads to. A
  // policy asked only at the start could be passed by way of a redirect.
  EXPECT_TRUE(delegate->navigated(server.url("/hop")));
  EXPECT_TRUE(delegate->navigated(server.url("/landing")));
}

TEST_F(WebViewAdapterTest, ACancelledNavigationNeverReachesTheNetwork) {
  server.route("/main",
               LocalServer::page(std::string("<iframe src='/blocked-frame'></iframe>") + ready));
  server.route("/blocked-frame", LocalServer::page("never"));
  loadAndWait("/main");
  post("'clicked'");
  view->evaluateJavaScript("location.href = '/blocked-page'");
  // That something does not happen can only be shown by leaving it time to happen.
  spinFor(std::chrono::milliseconds(500));
  // The first two checks show that the navigations were really attempted. Without them the missing
  // requests below would prove nothing.
  EXPECT_TRUE(delegate->navigated(server.url("/blocked-frame")));
  EXPECT_TRUE(delegate->navigated(server.url("/blocked-page")));
  EXPECT_FALSE(server.received("/blocked-frame"));
  EXPECT_FALSE(server.received("/blocked-page"));
}

TEST_F(WebViewAdapterTest, NewWindowRequestsReachTheDelegateOnceAndMakeNoView) {
  server.route("/main", LocalServer::page(
                            std::string("<a id=l target=_blank href='/other#x'>x</a>") + ready));
  loadAndWait("/main");
  // Counts the application's toplevel windows. The list is the caller's to free, the windows in it
  // are not.
  const auto toplevels = [] {
    GList* list = gtk_window_list_toplevels();
    const guint count = g_list_length(list);
    g_list_free(list);
    return count;
  };
  const guint before = toplevels();

  view->evaluateJavaScript("window.open('https://example.invalid/opened')");
  // Each request is waited for before the next is made, which fixes their order in the list
  // compared below.
  ASSERT_TRUE(waitUntil([&] { return delegate->newWindows.size() == 1; }));
  view->evaluateJavaScript("document.getElementById('l').click()");
  ASSERT_TRUE(waitUntil([&] { return delegate->newWindows.size() == 2; }));
  // Leaves time for a repeated request or a window that opens late.
  spinFor(std::chrono::milliseconds(300));

  // The link's address is made absolute and keeps its "#x". Exactly two entries mean that each
  // request was told once.
  EXPECT_EQ(delegate->newWindows,
            (std::vector<std::string>{"https://example.invalid/opened", server.url("/other#x")}));
  EXPECT_FALSE(server.received("/other"));
  EXPECT_EQ(toplevels(), before);  // nothing opened a second window
}

TEST_F(WebViewAdapterTest, PostedBodiesKeepStringsAndDropOtherTypes) {
  server.route("/main", LocalServer::page(ready));
  loadAndWait("/main");
  // The ready message is removed so that the list can be compared as a whole.
  delegate->messages.clear();
  // Strings are mixed with a number, an object, an array and null. Among the strings are an empty
  // one, one with a zero character inside and one with a letter outside ASCII.
  for (const char* body : {"'theme:dark'", "42", "{kind: 'pickFolder'}", "['pickFolder']", "null",
                           "'a\\u0000b'", "''", "'caf\\u00e9'"}) {
    post(body);
  }
  // All eight arrive: a body that is not a string still reaches the delegate, but without a value.
  ASSERT_TRUE(waitUntil([&] { return delegate->messages.size() == 8; }));
  // The length is given for the sixth body because a string built from the literal alone would end
  // at the zero after "a". The empty string is a value of its own and differs from no value.
  const std::vector<ScriptMessageBody> expected{"theme:dark", std::nullopt, std::nullopt,
                                                std::nullopt, std::nullopt, std::string("a\0b", 3),
                                                "",           "caf\xc3\xa9"};
  EXPECT_EQ(delegate->messages, expected);
}

TEST_F(WebViewAdapterTest, OnlyTheMainFramesDocumentPostsAndOverlongBodiesStayInThePage) {
  // A view of its own, with a limit on bodies.
  view.reset();
  // Starts from the application's own rules, so the limit is the only thing that differs.
  WebViewConfiguration configuration = appConfiguration();
  configuration.maximumMessageSize = 100;
  view = WebViewAdapter::create(sharedContext(), configuration, delegate);
  // A GtkWindow takes a single child, so this relies on the fixture's view having left the window
  // when it was reset.
  gtk_container_add(GTK_CONTAINER(window), view->widget());
  gtk_widget_show_all(GTK_WIDGET(window));
  server.route("/main", LocalServer::page(std::string("<iframe src='/frame'></iframe>") + ready));
  // The frame first posts through its own handler if there is one, then reports through the top
  // window whether it had one. The report proves that the frame's script ran, which the check for
  // its missing message needs.
  server.route("/frame", LocalServer::page(R"(<script>
      const handlers = window.webkit && window.webkit.messageHandlers;
      if (handlers && handlers.quendrix) handlers.quendrix.postMessage('from the frame');
      top.webkit.messageHandlers.quendrix.postMessage(
          'frame handler ' + Boolean(handlers && handlers.quendrix));
    </script>)"));
  loadAndWait("/main");
  // The frame of the same origin can reach the main frame's handler, and no handler of its own.
  ASSERT_TRUE(waitUntil([&] { return hasMessage("frame handler false"); }));
  // One character over the limit and then exactly at it: 101 is dropped and 100 passes, so the
  // limit itself is allowed.
  post("'x'.repeat(101)");
  post("'y'.repeat(100)");
  // Posted last, so once it has arrived the earlier bodies have had their turn and a missing one
  // was really held back.
  post("'done'");
  ASSERT_TRUE(waitUntil([&] { return hasMessage("done"); }));
  EXPECT_TRUE(hasMessage(std::string(100, 'y')));
  EXPECT_FALSE(hasMessage(std::string(101, 'x')));
  EXPECT_FALSE(hasMessage("from the frame"));
}

TEST_F(WebViewAdapterTest, EveryFrameHasTheHandlerWhenTheConfigurationSaysSo) {
  view.reset();
  WebViewConfiguration configuration = appConfiguration();
  // The same two pages as in the test before, with only this flag turned around, so it alone
  // decides whether the frame gets a handler.
  configuration.messagesFromMainFrameOnly = false;
  view = WebViewAdapter::create(sharedContext(), configuration, delegate);
  gtk_container_add(GTK_CONTAINER(window), view->widget());
  gtk_widget_show_all(GTK_WIDGET(window));
  server.route("/main", LocalServer::page(std::string("<iframe src='/frame'></iframe>") + ready));
  server.route("/frame", LocalServer::page(R"(<script>
      window.webkit.messageHandlers.quendrix.postMessage('from the frame');
    </script>)"));
  loadAndWait("/main");
  ASSERT_TRUE(waitUntil([&] { return hasMessage("from the frame"); }));
}

// Nor, with inspection off, the inspector's.
TEST_F(WebViewAdapterTest, TheContextMenuHasNoEntryThatOpensANewWindow) {
  // The menu is built by hand and the signal emitted directly, so no click on a real link, image
  // or video is needed.
  WebKitContextMenu* menu = webkit_context_menu_new();
  for (const WebKitContextMenuAction action : {
           WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
           WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
           WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
           WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
           WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
           WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
           WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW,
           WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
           WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,
       }) {
    webkit_context_menu_append(menu, webkit_context_menu_item_new_from_stock_action(action));
  }
  gboolean handled = FALSE;
  // The event and the hit test result are passed as null, so the filtering has to work from the
  // menu alone. The handler's return value lands in handled.
  g_signal_emit_by_name(view->webView(), "context-menu", menu, nullptr, nullptr, &handled);
  std::vector<WebKitContextMenuAction> left;
  // The list belongs to the menu and is only walked here. Of the nine entries put in, three are
  // left, in their old order.
  for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
    left.push_back(webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(item->data)));
  }
  // FALSE lets WebKit go on and show the menu; TRUE would have suppressed it.
  EXPECT_FALSE(handled);  // the menu is shown, without them
  EXPECT_EQ(left,
            (std::vector<WebKitContextMenuAction>{WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
                                                  WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
                                                  WEBKIT_CONTEXT_MENU_ACTION_RELOAD}));
  g_object_unref(menu);
}

TEST_F(WebViewAdapterTest, OnlyTheConfiguredHandlerNameExists) {
  server.route("/main", LocalServer::page(ready));
  loadAndWait("/main");
  // Both types come back in one message, so the answer for the missing name cannot be mistaken for
  // a page that never replied.
  post(
      "typeof window.webkit.messageHandlers.other + ':' + typeof "
      "window.webkit.messageHandlers.quendrix");
  EXPECT_TRUE(waitUntil([&] { return hasMessage("undefined:object"); }));
}

TEST_F(WebViewAdapterTest, AnAlertReturnsBeforeTheScriptGoesOn) {
  server.route("/main", LocalServer::page(ready));
  loadAndWait("/main");
  // The message is posted only when both alerts have returned. The delegate answers them at once
  // here, so the script runs through.
  view->evaluateJavaScript(
      "alert('careful <b>&amp;</b>'); alert(''); "
      "window.webkit.messageHandlers.quendrix.postMessage('after')");
  ASSERT_TRUE(waitUntil([&] { return hasMessage("after"); }));
  // The markup arrives as plain text, unchanged, and an empty alert is still told to the delegate.
  EXPECT_EQ(delegate->dialogs, (std::vector<RecordingDelegate::Dialog>{
                                   {ScriptDialogKind::alert, "careful <b>&amp;</b>", ""},
                                   {ScriptDialogKind::alert, "", ""}}));
}

TEST_F(WebViewAdapterTest, ConfirmAndPromptWaitForTheirCompletionAndGetExactlyItsAnswer) {
  server.route("/main", LocalServer::page(ready));
  loadAndWait("/main");
  // From here on the delegate keeps each completion and the page's script stands still until it is
  // used.
  delegate->holdDialogs = true;
  // Asks a question in the page, checks that the script really waits, then answers and looks for
  // the reply. Each call needs a reply text not used before, as hasMessage also finds old ones;
  // hence the prefixes c, c2, p and p2.
  const auto answer = [&](const std::string& question, const ScriptDialogAnswer& given,
                          const std::string& reply) {
    delegate->pendingDialogs.clear();
    view->evaluateJavaScript("window.webkit.messageHandlers.quendrix.postMessage(" + question +
                             ")");
    ASSERT_TRUE(waitUntil([&] { return delegate->pendingDialogs.size() == 1; })) << question;
    // Gives a reply that came too early time to show up before the check that there is none.
    spinFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(hasMessage(reply)) << "answered before the completion ran";
    // Taken out of the list, so that the local variable holds the only copy in the test while it
    // is called.
    auto completion = std::exchange(delegate->pendingDialogs.back(), nullptr);
    delegate->pendingDialogs.clear();
    if (completion) {
      completion(given);
      completion(ScriptDialogAnswer{true, "twice"});  // a second answer changes nothing
    }
    EXPECT_TRUE(waitUntil([&] { return hasMessage(reply); })) << question;
  };
  answer("'c ' + confirm('Sure?')", {true, std::nullopt}, "c true");
  answer("'c2 ' + confirm('Sure?')", {false, std::nullopt}, "c2 false");
  // JSON.stringify keeps an answer of null apart from the text "null" and shows the exact
  // characters: the quotes around q come back with a backslash before each.
  answer("'p ' + JSON.stringify(prompt('Name?', 'Ann'))", {true, "caf\xc3\xa9 \"q\""},
         "p \"caf\xc3\xa9 \\\"q\\\"\"");
  answer("'p2 ' + JSON.stringify(prompt('Name?', 'Ann'))", {false, std::nullopt}, "p2 null");
  // The two confirms are entries 0 and 1, so entry 2 is the first prompt, with the default text
  // the page offered.
  EXPECT_EQ(delegate->dialogs.at(2),
            (RecordingDelegate::Dialog{ScriptDialogKind::prompt, "Name?", "Ann"}));
  // A completion dropped unanswered answers as cancelled: the page never hangs.
  delegate->holdDialogs = true;
  view->evaluateJavaScript(
      "window.webkit.messageHandlers.quendrix.postMessage('p3 ' + JSON.stringify(prompt('x')))");
  ASSERT_TRUE(waitUntil([&] { return delegate->pendingDialogs.size() == 1; }));
  // Clearing the list destroys the only completion left, without calling it.
  delegate->pendingDialogs.clear();
  EXPECT_TRUE(waitUntil([&] { return hasMessage("p3 null"); }));
}

TEST_F(WebViewAdapterTest, AFileInputGetsTheChosenFileOrNothing) {
  // The input allows several files, and its change handler reports how many it got and the first
  // one's name.
  server.route("/main", LocalServer::page(std::string(R"(<input id=f type=file multiple>
    <script>
      const f = document.getElementById('f');
      f.onchange = () => window.webkit.messageHandlers.quendrix.postMessage(
          'chosen ' + f.files.length + ' ' + f.files[0].name);
      f.oncancel = () => window.webkit.messageHandlers.quendrix.postMessage('cancelled');
    </script>)") + ready));
  loadAndWait("/main");

  const std::string file = std::string(g_get_tmp_dir()) + "/quendrix-chooser-test.txt";
  // The file is really created, so the page is given something that exists.
  ASSERT_TRUE(g_file_set_contents(file.c_str(), "x", 1, nullptr));
  view->evaluateJavaScript("document.getElementById('f').click()");
  ASSERT_TRUE(waitUntil([&] { return delegate->openPanels == 1; }));
  // Moved out of the delegate before it is called, so a later panel can store its own completion
  // there.
  auto completion = std::move(delegate->pendingChooser);
  completion(std::vector<std::filesystem::path>{file});
  completion(std::nullopt);  // a second answer changes nothing
  // The page sees only the last part of the path, never the folder it lies in.
  EXPECT_TRUE(waitUntil([&] { return hasMessage("chosen 1 quendrix-chooser-test.txt"); }));

  // An unanswered chooser whose completion is dropped is cancelled, so the page never hangs.
  view->evaluateJavaScript("document.getElementById('f').click()");
  ASSERT_TRUE(waitUntil([&] { return delegate->openPanels == 2; }));
  delegate->pendingChooser = nullptr;
  // A further click can open a third panel only if the second has ended, so this shows that
  // dropping the completion released the input.
  view->evaluateJavaScript("document.getElementById('f').click()");
  EXPECT_TRUE(waitUntil([&] { return delegate->openPanels == 3; }));
  std::filesystem::remove(file);
}

TEST_F(WebViewAdapterTest, ADownloadWaitsForItsAnswerAndWritesOnlyIntoTheFileItIsGiven) {
  // The link points at a blob made in the page, so the download needs no route on the server, and
  // the link's download attribute supplies the suggested name.
  server.route("/main", LocalServer::page(std::string(R"(<script>
      window.save = (name, text) => {
        const link = document.createElement('a');
        link.download = name;
        link.href = URL.createObjectURL(new Blob([text]));
        document.body.append(link);
        link.click();
      };
    </script>)") + ready));
  loadAndWait("/main");
  // The process id keeps two runs at the same time apart. The folder is emptied first because an
  // id can come round again.
  const std::filesystem::path folder =
      std::filesystem::path(g_get_tmp_dir()) / ("quendrix-downloads-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The names are sorted because a directory is listed in no particular order.
  const auto names = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  };

  view->evaluateJavaScript("save('notes.txt', 'some notes')");
  ASSERT_TRUE(waitUntil([&] { return delegate->downloads.size() == 1; }));
  EXPECT_EQ(delegate->downloads[0].suggestedFilename, "notes.txt");
  // Nothing is written while the delegate decides.
  spinFor(std::chrono::milliseconds(300));
  EXPECT_TRUE(names().empty());

  const std::filesystem::path file = folder / "given";
  // Creates the file empty and closes it at the end of the statement, so the download is given a
  // file that already exists.
  std::ofstream{file};
  // Empty until the callback runs, which keeps "not ended yet" apart from "ended incomplete".
  std::optional<bool> ended;
  delegate->downloads[0].download->writeTo(file, [&](bool complete) { ended = complete; });
  ASSERT_TRUE(waitUntil([&] { return ended.has_value(); }));
  EXPECT_TRUE(*ended);
  std::ifstream written(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "some notes");
  // One name only: the text went into the file that was given, and neither "notes.txt" nor a
  // partial file was left beside it.
  EXPECT_EQ(names(), std::vector<std::string>{"given"});

  // A download that is not wanted writes nothing at all.
  view->evaluateJavaScript("save('other.txt', 'other')");
  ASSERT_TRUE(waitUntil([&] { return delegate->downloads.size() == 2; }));
  delegate->downloads[1].download->cancel();
  spinFor(std::chrono::milliseconds(300));
  // Still the one file from before, so the cancelled download created nothing, not even an empty
  // file.
  EXPECT_EQ(names(), std::vector<std::string>{"given"});
  std::filesystem::remove_all(folder);
}

TEST_F(WebViewAdapterTest, AnHTMLStringHasNoBaseURL) {
  view->loadHTMLString(std::string("<p>status</p>") + ready);
  ASSERT_TRUE(waitUntil([&] { return hasMessage("ready"); }));
  // Both values are read inside the page, since the base decides where relative links lead and the
  // location is what scripts see.
  post("document.baseURI + ' ' + location.href");
  EXPECT_TRUE(waitUntil([&] { return hasMessage("about:blank about:blank"); }));
  // Even a page given as a string asks the policy, under the address about:blank, so a policy must
  // allow that address for such a page to appear.
  EXPECT_TRUE(delegate->navigated("about:blank"));
}

TEST_F(WebViewAdapterTest, ReloadLoadsThePageAgain) {
  server.route("/main", LocalServer::page(ready));
  loadAndWait("/main");
  // Removes the first load's message, so the wait below can only end on one sent after this point.
  delegate->messages.clear();
  view->reload();
  EXPECT_TRUE(waitUntil([&] { return hasMessage("ready"); }));
  // Two requests, one for the load and one for the reload: the page came from the server again and
  // not from a copy kept by the view.
  EXPECT_EQ(std::count_if(server.requests().begin(), server.requests().end(),
                          [](const auto& request) { return request.path == "/main"; }),
            2);
}

TEST_F(WebViewAdapterTest, ThePageFollowsTheWindowsDarkOrLightLook) {
  server.route("/main", LocalServer::page(ready));
  loadAndWait("/main");
  // Sets the look, lets it reach the page, then asks the page's own media query. The old messages
  // are cleared so that an earlier answer is not taken for the new one.
  const auto scheme = [&](bool dark, const char* expected) {
    gtk::setTheme("", dark);
    spinFor(std::chrono::milliseconds(200));
    delegate->messages.clear();
    post("matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light'");
    return waitUntil([&] { return hasMessage(expected); });
  };
  // Both looks are tried, since one alone could match by being the starting state.
  EXPECT_TRUE(scheme(true, "dark"));
  EXPECT_TRUE(scheme(false, "light"));
}

TEST_F(WebViewAdapterTest, ATransparentPageShowsTheWindowColourBehindIt) {
  // Held until the end of the test, so the style is still in place when the pixel is read.
  auto style = std::make_unique<gtk::WindowStyle>(window, false);
  style->setBackground({1.0, 0.0, 0.0, 1.0});
  // Both parts are needed: the view must not paint a background of its own, and the page declares
  // its body transparent.
  view->setDrawsBackground(false);
  view->loadHTMLString(std::string("<body style='background:transparent'>") + ready);
  ASSERT_TRUE(waitUntil([&] { return hasMessage("ready"); }));
  // The ready message tells that the script has run, not that the page has been painted, so the
  // drawing gets some more time.
  spinFor(std::chrono::milliseconds(700));

  // The window draws its colour, then the page over it; the page leaves it showing.
  EXPECT_EQ(desktop_test::drawnPixel(GTK_WIDGET(window), 200, 150), std::vector<int>({255, 0, 0}));
}

}  // namespace
}  // namespace quendrix::platform::webkitgtk
