/*
 * Wraps a WebKitWebView and translates between its signals and a delegate held weakly. Creation
 * builds the view on the shared session, then connects navigation, dialogs, file inputs, menus,
 * downloads and script messages to free functions that turn WebKit's types into the platform's
 * own. Dialogs and file inputs may be answered later, through shared reply objects that fall back
 * to cancelling when dropped. Script messages take two steps: a script in the page's world raises
 * a window event, and one in a separate world checks it and posts it to this process. Once the
 * view is closed, the methods that act on it do nothing.
 */
#include "platform/webkitgtk/web_view_adapter.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/glib/signal_closure.h"
#include "platform/webkitgtk/downloads.h"
#include "platform/webkitgtk/page_services.h"
#include "platform/webkitgtk/view_input.h"

namespace quendrix::platform::webkitgtk {

namespace {

const char* editingCommandName(EditingCommand command) {
  switch (command) {
    case EditingCommand::undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case EditingCommand::redo:
      return WEBKIT_EDITING_COMMAND_REDO;
    case EditingCommand::cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case EditingCommand::copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case EditingCommand::paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case EditingCommand::selectAll:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
  }
  // A value that matches no case falls back to select all, which changes no text.
  return WEBKIT_EDITING_COMMAND_SELECT_ALL;
}

// A null action gives a default NavigationAction. The url stays unset when the action has no
// request or the request has no URI, so callers can tell that from an empty address.
NavigationAction navigationAction(WebKitNavigationAction* action) {
  NavigationAction translated;
  if (!action) {
    return translated;
  }
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  if (const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr) {
    translated.url = std::string(uri);
  }
  translated.userGesture = webkit_navigation_action_is_user_gesture(action);
  translated.redirect = webkit_navigation_action_is_redirect(action);
  return translated;
}

// The page's script waits until the dialog is closed: with the answer, or as cancelled when
// every copy of the completion was dropped unanswered. WebKit lets go of the dialog only once
// its signal has returned, so an answer given during the signal is applied right after it.
class ScriptDialogReply : public std::enable_shared_from_this<ScriptDialogReply> {
 public:
  ScriptDialogReply(WebKitWebView* view, WebKitScriptDialog* dialog)
      : view_(glib::retainGRef(view)), dialog_(webkit_script_dialog_ref(dialog)) {}
  // Runs when the last owner lets go, be it the completion, the handler or the idle source. After
  // an earlier close it does nothing.
  ~ScriptDialogReply() { close(ScriptDialogAnswer{}); }
  ScriptDialogReply(const ScriptDialogReply&) = delete;
  ScriptDialogReply& operator=(const ScriptDialogReply&) = delete;

  void answer(const ScriptDialogAnswer& answer) {
    if (!inSignal_) {
      close(answer);
      return;
    }
    // The first answer given during the signal wins; later ones are ignored until the signal has
    // returned.
    if (!early_) {
      early_ = answer;
    }
  }

  // The signal has returned: an answer given during it goes now, from the loop.
  void signalReturned() {
    inSignal_ = false;
    if (!early_) {
      return;
    }
    // The idle source owns a share of this reply, so it outlives a completion dropped in the
    // meantime. Without that, the destructor would close the dialog at once with an empty answer.
    // For example, a confirm accepted during the signal leaves early_ with confirmed set, and the
    // loop later closes the dialog with exactly that.
    auto self = shared_from_this();
    // The source runs once. Its destroy function deletes the heap-allocated share, whether the
    // callback ran or the source was removed before.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer data) noexcept -> gboolean {
          auto& reply = *static_cast<std::shared_ptr<ScriptDialogReply>*>(data);
          reply->close(*reply->early_);
          return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<ScriptDialogReply>(std::move(self)),
        +[](gpointer data) { delete static_cast<std::shared_ptr<ScriptDialogReply>*>(data); });
  }

 private:
  void close(const ScriptDialogAnswer& answer) {
    // Emptying the member first makes closing a one-time act: a second answer, the idle callback
    // or the destructor finds null and returns. It also gives this function the one reference to
    // release at the end.
    WebKitScriptDialog* dialog = std::exchange(dialog_, nullptr);
    if (!dialog) {
      return;
    }
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
      case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        // Leaving a page is asked as a confirm, so an unanswered beforeunload question counts as
        // not confirmed only if ScriptDialogAnswer starts that way.
        webkit_script_dialog_confirm_set_confirmed(dialog, answer.confirmed);
        break;
      case WEBKIT_SCRIPT_DIALOG_PROMPT:
        // No text set is the prompt's null.
        if (answer.text) {
          webkit_script_dialog_prompt_set_text(dialog, answer.text->c_str());
        }
        break;
      // An alert has nothing to set; closing it lets the script go on.
      default:
        break;
    }
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
  }

  glib::GRefPtr<WebKitWebView> view_;  // the dialog's answer reaches into its view
  // A counted reference taken in the constructor. Null means the dialog has been closed.
  WebKitScriptDialog* dialog_;
  // Starts true because the reply is built inside the signal handler. Each handler has to call
  // signalReturned before it returns, or answers would be stored and never applied.
  bool inSignal_ = true;
  // The answer given while the signal was still running; empty if there was none.
  std::optional<ScriptDialogAnswer> early_;
};

// A type without a case of its own is treated as an alert, the kind that needs no answer beyond
// closing.
ScriptDialogKind dialogKind(WebKitScriptDialogType type) {
  switch (type) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      return ScriptDialogKind::confirm;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      return ScriptDialogKind::prompt;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      return ScriptDialogKind::beforeUnload;
    default:
      return ScriptDialogKind::alert;
  }
}

// The world the shell's half of the message handler lives in: no page script reaches it.
constexpr const char* shellWorld = "quendrix-shell";

// The handler as a document of the page sees it: each body is handed, unchanged if it is a
// string, to the shell's world, which posts it.
std::string pageHalf(const std::string& name) {
  // The event type carries the handler's name, so shellHalf has to build the very same string. For
  // the name app it is quendrix-message:app. The name goes into single-quoted script text as it
  // stands, so it must hold no quote, backslash or line break. The frozen objects and the
  // read-only property keep page scripts from replacing postMessage. A body that is not a string
  // travels as null.
  return "(() => {\n"
         "  const type = 'quendrix-message:" +
         name +
         "';\n"
         "  const post = (body) => window.dispatchEvent(\n"
         "      new CustomEvent(type, {detail: typeof body === 'string' ? body : null}));\n"
         "  const handlers = Object.freeze({'" +
         name +
         "': Object.freeze({postMessage: post})});\n"
         "  try {\n"
         "    Object.defineProperty(window, 'webkit', {value: Object.freeze({messageHandlers: "
         "handlers}), enumerable: true});\n"
         "  } catch (error) {}\n"
         "})();\n";
}

// A string of more UTF-16 units than the limit has more bytes than it, so it is dropped there
// rather than carried into this process.
std::string shellHalf(const std::string& name, std::optional<std::size_t> limit) {
  std::string source = "window.addEventListener('quendrix-message:" + name + "', (event) => {\n";
  // An event raised on an element can bubble up to the window; only one dispatched on the window
  // itself is taken.
  source += "  if (event.target !== window) return;\n";
  source += "  const body = event.detail;\n";
  // With a limit of 10, a body of 11 units is dropped and one of 10 passes. Passing does not prove
  // that it fits in bytes: ten units of é are 20 bytes in UTF-8. Without a limit the check is left
  // out of the script altogether.
  if (limit) {
    source +=
        "  if (typeof body === 'string' && body.length > " + std::to_string(*limit) + ") return;\n";
  }
  source += "  window.webkit.messageHandlers['" + name + "'].postMessage(\n";
  // Null stands for a body that was not a string; scriptMessage then leaves its body at the
  // default.
  source += "      typeof body === 'string' ? body : null);\n";
  source += "});\n";
  return source;
}

// Before the document's own scripts, into the main frame only or into every frame; the page's
// world without a name.
// The handler that hears the page's console, and the page's half of it: in the page's world,
// so that it sees the page's own calls, each console method hands its text on as an event
// for the shell's half and then does what it did.
constexpr const char* consoleHandler = "quendrixConsole";
// The event type here has to match consoleHandler, since shellHalf listens for the name it is
// given. dispatch and Event are taken at document start, so a page that later replaces them does
// not cut the console off. Arguments are joined with spaces: console.log('a', 1) sends "a 1".
// Turning an object into text can throw, for instance one without a prototype; the catch drops
// that message, and the original method still runs with the original arguments.
constexpr const char* consoleHalf =
    "(() => {\n"
    "  const type = 'quendrix-message:quendrixConsole';\n"
    "  const dispatch = EventTarget.prototype.dispatchEvent.bind(window);\n"
    "  const Event = CustomEvent;\n"
    "  for (const level of ['log', 'info', 'warn', 'error', 'debug']) {\n"
    "    const original = console[level];\n"
    "    console[level] = function(...args) {\n"
    "      try {\n"
    "        dispatch(new Event(type, {detail: args.map((arg) => String(arg)).join(' ')}));\n"
    "      } catch (error) {}\n"
    "      return original.apply(this, args);\n"
    "    };\n"
    "  }\n"
    "})();\n";

// A null world means the page's own world. The trailing null lists of allowed and blocked
// addresses leave the script unrestricted, so it runs for documents of any address.
void addScript(WebKitUserContentManager* content, const std::string& source, const char* world,
               bool mainFrameOnly) {
  const WebKitUserContentInjectedFrames frames =
      mainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source.c_str(), frames,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)
            : webkit_user_script_new(source.c_str(), frames,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The content manager keeps its own reference, so the one from creation is given back here.
  webkit_user_script_unref(script);
}

// Answers a file input exactly once: with the chosen files, or by cancelling when nothing was
// chosen or when every copy of the completion was dropped unanswered.
class FileChooserAnswer {
 public:
  explicit FileChooserAnswer(WebKitFileChooserRequest* request)
      : request_(glib::retainGRef(request)) {}
  // A request still held here was never answered. Cancelling it tells WebKit that the choice is
  // over.
  ~FileChooserAnswer() {
    if (request_) {
      webkit_file_chooser_request_cancel(request_.get());
    }
  }
  FileChooserAnswer(const FileChooserAnswer&) = delete;
  FileChooserAnswer& operator=(const FileChooserAnswer&) = delete;

  void answer(const std::optional<std::vector<std::filesystem::path>>& files) {
    if (!request_) {
      return;
    }
    // Taking the request out of the member marks it as answered: a second answer returns above,
    // and the destructor has nothing to cancel. The local reference keeps the request alive for
    // the calls below.
    glib::GRefPtr<WebKitFileChooserRequest> request = std::move(request_);
    if (!files || files->empty()) {
      webkit_file_chooser_request_cancel(request.get());
      return;
    }
    std::vector<std::string> paths;
    for (const auto& file : *files) {
      paths.push_back(file.string());
    }
    // Filled only once paths has stopped growing. A vector that reallocates moves its strings, and
    // a short string keeps its characters inside itself, so a pointer taken earlier could dangle.
    std::vector<const gchar*> pointers;
    for (const auto& path : paths) {
      pointers.push_back(path.c_str());
    }
    // WebKit reads the array up to a null pointer.
    pointers.push_back(nullptr);
    webkit_file_chooser_request_select_files(request.get(), pointers.data());
  }

 private:
  // Held while the request awaits its answer, and empty afterwards.
  glib::GRefPtr<WebKitFileChooserRequest> request_;
};

gboolean decidePolicy(WebViewDelegate& delegate, WebKitWebView*, WebKitPolicyDecision* decision,
                      WebKitPolicyDecisionType type) noexcept {
  // Responses keep WebKit's own handling; the policy is about navigations.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // FALSE passes the decision on to WebKit's default handler.
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  const NavigationAction action =
      navigationAction(webkit_navigation_policy_decision_get_navigation_action(navigation));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // A link or form that targets a new window: the page never gets one.
    delegate.createWebViewForNavigation(action);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // The decision is made before returning, so the delegate has to answer at once, unlike for
  // dialogs and file inputs.
  if (delegate.decidePolicyForNavigation(action) == NavigationPolicy::allow) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// window.open reaches here without a new-window decision before it.
GtkWidget* createView(WebViewDelegate& delegate, WebKitWebView*,
                      WebKitNavigationAction* action) noexcept {
  // The delegate hears of the request and may act on it, but the null returned below means that
  // WebKit gets no view and window.open yields null.
  delegate.createWebViewForNavigation(navigationAction(action));
  return nullptr;
}

gboolean runFileChooser(WebViewDelegate& delegate, WebKitWebView*,
                        WebKitFileChooserRequest* request) noexcept {
  // Shared because the completion can be copied. All copies lead to this one answer, and when the
  // last goes unused the request is cancelled.
  auto answer = std::make_shared<FileChooserAnswer>(request);
  delegate.runOpenPanel(
      [answer](std::optional<std::vector<std::filesystem::path>> files) { answer->answer(files); });
  return TRUE;
}

void pageClosed(WebViewDelegate& delegate, WebKitWebView*) noexcept {
  delegate.webViewDidClose();
}

// Every kind is answered here, later: WebKit's own dialogs would run a loop of their own.
gboolean scriptDialog(WebViewDelegate& delegate, WebKitWebView* view,
                      WebKitScriptDialog* dialog) noexcept {
  auto reply = std::make_shared<ScriptDialogReply>(view, dialog);
  const gchar* message = webkit_script_dialog_get_message(dialog);
  const ScriptDialogKind kind = dialogKind(webkit_script_dialog_get_dialog_type(dialog));
  // The default text may be asked of a prompt only; for other kinds the request carries an empty
  // string.
  const gchar* defaultText = kind == ScriptDialogKind::prompt
                                 ? webkit_script_dialog_prompt_get_default_text(dialog)
                                 : nullptr;
  if (kind == ScriptDialogKind::beforeUnload) {
    delegate.beforeUnloadQuestionShown();  // a quit waits for the user's answer
  }
  delegate.runScriptDialog(
      ScriptDialogRequest{kind, message ? message : "", defaultText ? defaultText : ""},
      [reply](const ScriptDialogAnswer& answer) { reply->answer(answer); });
  // A count of one means that only this function still holds the reply. Answering now stores an
  // empty answer for the loop to apply; otherwise the destructor would close the dialog while the
  // signal is still running. If the delegate had answered before dropping the completion, early_
  // is already set and this call changes nothing.
  if (reply.use_count() == 1) {
    reply->answer(ScriptDialogAnswer{});  // the completion was dropped unanswered
  }
  // Has to follow the check above, because an answer given after it would close the dialog at
  // once, still inside the signal.
  reply->signalReturned();
  return TRUE;
}

// With the delegate gone, a dialog is answered as one nobody saw.
gboolean unheardScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog) noexcept {
  auto reply = std::make_shared<ScriptDialogReply>(view, dialog);
  // Stored as an early answer, so this dialog too is closed from the loop and not within its
  // signal.
  reply->answer(ScriptDialogAnswer{});
  reply->signalReturned();
  return TRUE;
}

// The started and redirected stages are not passed on. The address is read at the end of the load,
// so after redirects it is the final one.
void loadChanged(WebViewDelegate& delegate, WebKitWebView* view, WebKitLoadEvent event) noexcept {
  if (event == WEBKIT_LOAD_COMMITTED) {
    delegate.didCommitNavigation();
  } else if (event == WEBKIT_LOAD_FINISHED) {
    const gchar* uri = webkit_web_view_get_uri(view);
    delegate.didFinishLoad(uri ? std::optional<std::string>(uri) : std::nullopt);
  }
}

// The domain is compared before the code, because GLib error codes are only unique within their
// domain. A null error counts as a plain failure.
LoadFailure loadFailure(const GError* error) {
  if (error && error->domain == WEBKIT_NETWORK_ERROR &&
      error->code == WEBKIT_NETWORK_ERROR_CANCELLED) {
    return LoadFailure::cancelled;
  }
  if (error && error->domain == WEBKIT_POLICY_ERROR &&
      error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) {
    return LoadFailure::interrupted;
  }
  return LoadFailure::failed;
}

// Answered TRUE, WebKit shows no error page of its own.
gboolean loadFailed(WebViewDelegate& delegate, WebKitWebView*, WebKitLoadEvent, gchar* uri,
                    GError* error) noexcept {
  // The delegate's answer is the signal's return value, so it decides whether WebKit's error page
  // appears.
  return delegate.didFailLoad(uri ? uri : "", loadFailure(error));
}

// WebKit's entries by what they do; an entry of none of these is `other`.
struct NamedEntries {
  ContextMenuEntry entry;
  std::initializer_list<WebKitContextMenuAction> actions;
};
// Searched from the top, and the first list holding an action wins, so an action belongs in one
// list only. A new WebKit action is `other` until it is added here.
const NamedEntries namedEntries[] = {
    {ContextMenuEntry::openInNewWindow,
     {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW}},
    {ContextMenuEntry::openLink, {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK}},
    {ContextMenuEntry::download,
     {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK}},
    {ContextMenuEntry::copy,
     {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
      WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
      WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD,
      WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD,
      WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD}},
    {ContextMenuEntry::mediaControls,
     {WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS,
      WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP,
      WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN, WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY,
      WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE, WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE}},
    {ContextMenuEntry::navigation,
     {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
      WEBKIT_CONTEXT_MENU_ACTION_STOP, WEBKIT_CONTEXT_MENU_ACTION_RELOAD}},
    {ContextMenuEntry::editing,
     {WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_CUT,
      WEBKIT_CONTEXT_MENU_ACTION_PASTE, WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
      WEBKIT_CONTEXT_MENU_ACTION_DELETE, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
      WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS, WEBKIT_CONTEXT_MENU_ACTION_UNICODE,
      WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI, WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU,
      WEBKIT_CONTEXT_MENU_ACTION_BOLD, WEBKIT_CONTEXT_MENU_ACTION_ITALIC,
      WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE, WEBKIT_CONTEXT_MENU_ACTION_OUTLINE}},
    {ContextMenuEntry::spelling,
     {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND,
      WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
      WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR}},
    {ContextMenuEntry::inspectElement, {WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT}},
};

// An action in no list, such as WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION, becomes `other`, so it stays
// in the menu only where the configuration lists `other`.
ContextMenuEntry contextMenuEntry(WebKitContextMenuAction action) {
  for (const NamedEntries& named : namedEntries) {
    if (std::find(named.actions.begin(), named.actions.end(), action) != named.actions.end()) {
      return named.entry;
    }
  }
  return ContextMenuEntry::other;
}

// Keeps only the entries the configuration lists.
gboolean keepEntries(WebKitContextMenu* menu, gpointer data) {
  // The data is the vector that connectSignals hands to the connection.
  const auto& kept = *static_cast<const std::vector<ContextMenuEntry>*>(data);
  // Entries are gathered first and removed afterwards, since removing one changes the list being
  // walked and could free the node the loop stands on. With copy and editing kept, Reload maps to
  // navigation and is taken out, while Paste maps to editing and stays.
  std::vector<WebKitContextMenuItem*> leftOut;
  for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
    auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
    const ContextMenuEntry named =
        contextMenuEntry(webkit_context_menu_item_get_stock_action(entry));
    if (std::find(kept.begin(), kept.end(), named) == kept.end()) {
      leftOut.push_back(entry);
    }
  }
  for (WebKitContextMenuItem* entry : leftOut) {
    webkit_context_menu_remove(menu, entry);
  }
  // FALSE lets WebKit show the menu with what is left.
  return FALSE;
}

#if GTK_MAJOR_VERSION >= 4
// The signal passes no event on GTK 4 but does on GTK 3. The two signatures have to match their
// signal exactly, or data would be read from the wrong argument.
gboolean contextMenu(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult*,
                     gpointer data) noexcept {
  return keepEntries(menu, data);
}
#else
gboolean contextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                     gpointer data) noexcept {
  return keepEntries(menu, data);
}
#endif

void webProcessTerminated(WebViewDelegate& delegate, WebKitWebView*,
                          WebKitWebProcessTerminationReason reason) noexcept {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      delegate.webProcessEnded(WebProcessEnd::crashed);
      return;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      delegate.webProcessEnded(WebProcessEnd::exceededMemory);
      return;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      delegate.webProcessEnded(WebProcessEnd::endedByOwner);
      return;
  }
  // A reason without a case above is reported as a crash, so the delegate hears of the end in any
  // case.
  delegate.webProcessEnded(WebProcessEnd::crashed);
}

// A property notification brings no value, so the current state is read from the view.
void responsivenessChanged(WebViewDelegate& delegate, GObject* view, GParamSpec*) noexcept {
  delegate.webProcessResponsivenessChanged(
      webkit_web_view_get_is_web_process_responsive(WEBKIT_WEB_VIEW(view)));
}

void scriptMessage(WebViewDelegate& handler, WebKitUserContentManager*,
                   ScriptMessage* message) noexcept {
  JSCValue* value = scriptMessageValue(message);
  ScriptMessageBody body;
  // Anything but a string leaves the body at its default, yet the delegate is still told that a
  // message came.
  if (value && jsc_value_is_string(value)) {
    // As bytes with their length, so that a string holding U+0000 arrives whole.
    glib::GUniquePtr<GBytes> bytes(jsc_value_to_string_as_bytes(value));
    gsize size = 0;
    const auto* text =
        bytes ? static_cast<const char*>(g_bytes_get_data(bytes.get(), &size)) : nullptr;
    // GBytes may give null data for zero length, so an empty string is set explicitly and stays a
    // string body.
    body = text ? std::string(text, size) : std::string();
  }
  handler.didReceiveScriptMessage(body);
}

void consoleMessage(WebViewDelegate& handler, WebKitUserContentManager*,
                    ScriptMessage* message) noexcept {
  JSCValue* value = scriptMessageValue(message);
  // Unlike scriptMessage, a body that is not a string is dropped here: there is no console text to
  // report.
  if (!value || !jsc_value_is_string(value)) {
    return;
  }
  glib::GUniquePtr<GBytes> bytes(jsc_value_to_string_as_bytes(value));
  gsize size = 0;
  const auto* text =
      bytes ? static_cast<const char*>(g_bytes_get_data(bytes.get(), &size)) : nullptr;
  handler.didReceiveConsoleMessage(text ? std::string(text, size) : std::string());
}

}  // namespace

std::shared_ptr<WebViewAdapter> WebViewAdapter::create(const WebSession& session,
                                                       const WebViewConfiguration& configuration,
                                                       std::weak_ptr<WebViewDelegate> delegate,
                                                       WebViewSkin skin) {
  std::shared_ptr<WebViewAdapter> adapter(
      new WebViewAdapter(session, configuration, std::move(delegate)));
  // The skin has to be in place before the signals are connected, because connectSignals calls its
  // deliverDrops.
  adapter->skin_ = std::move(skin);
  adapter->connectSignals(configuration);
  return adapter;
}

WebViewAdapter::WebViewAdapter(const WebSession& session, const WebViewConfiguration& configuration,
                               std::weak_ptr<WebViewDelegate> delegate)
    : delegate_(std::move(delegate)),
      userContent_(glib::adoptGRef(webkit_user_content_manager_new())) {
#if GTK_MAJOR_VERSION >= 4
  // The session, context and content manager are given at construction because WebKit does not let
  // them be changed on an existing view.
  GObject* view = G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session",
                                        session.network.get(), "web-context", session.context.get(),
                                        "user-content-manager", userContent_.get(), nullptr));
#else
  GObject* view = G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", session.context.get(),
                                        "user-content-manager", userContent_.get(), nullptr));
#endif
  // A new GTK widget starts with a floating reference, which has to be sunk before this object can
  // own it.
  view_ = glib::adoptSunkGRef(WEBKIT_WEB_VIEW(view));
  // Kept by this object so that the destructor can still disconnect from it after the session has
  // been released.
  downloadSource_ = glib::retainGRef(downloadSource(session));
  WebKitSettings* settings = webkit_web_view_get_settings(view_.get());
  // Requests for new windows reach the delegate, which never makes one, as they do elsewhere.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  // Only switching off is forced; otherwise WebKit's default policy stays.
  if (!configuration.acceleratedCompositing) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  webkit_settings_set_enable_developer_extras(settings, configuration.inspectable);
  // This acts on the context and not on the view, so each new view applies its languages to all
  // views sharing that context.
  setSpellChecking(session.context.get(), configuration.spellingLanguages);
}

WebViewAdapter::~WebViewAdapter() {
  // The source is shared by the session's views and can outlive this one. Its handler compares a
  // plain view pointer, which a later view might reuse after this one is freed, so the handler
  // must not stay behind. Zero means that it was never connected.
  if (downloads_) {
    g_signal_handler_disconnect(downloadSource_.get(), downloads_);
  }
  // A view that is already closed skips this step.
  if (!closed_) {
    detachWidget(widget());
  }
}

void WebViewAdapter::connectSignals(const WebViewConfiguration& configuration) {
  glib::connectWeak(view_.get(), "decide-policy", delegate_, decidePolicy);
  glib::connectWeak(view_.get(), "create", delegate_, createView);
  glib::connectWeak(view_.get(), "run-file-chooser", delegate_, runFileChooser);
  glib::connectWeak(view_.get(), "script-dialog", delegate_, scriptDialog, unheardScriptDialog);
  watchUserInput(view_.get(), delegate_);
  glib::connectWeak(view_.get(), "load-changed", delegate_, loadChanged);
  glib::connectWeak(view_.get(), "load-failed", delegate_, loadFailed);
  // Without a list WebKit's menu stays whole, while an empty list removes each entry. The
  // connection gets its own copy of the list, so the configuration need not outlive this call.
  if (configuration.contextMenuEntries) {
    glib::connectSignal(
        view_.get(), "context-menu", contextMenu,
        std::make_unique<std::vector<ContextMenuEntry>>(*configuration.contextMenuEntries));
  }
  connectPageServices(view_.get(), delegate_);
  // Optional: a skin without this function leaves drops to WebKit.
  if (skin_.deliverDrops) {
    skin_.deliverDrops(view_.get(), userContent_.get());
  }
  glib::connectWeak(view_.get(), "close", delegate_, pageClosed);
  glib::connectWeak(view_.get(), "web-process-terminated", delegate_, webProcessTerminated);
  glib::connectWeak(view_.get(), "notify::is-web-process-responsive", delegate_,
                    responsivenessChanged);
  // The handler's id is kept because this signal is on the session's source and does not end with
  // the view.
  downloads_ = answerDownloads(downloadSource_.get(), view_.get(), delegate_);
  for (const std::string& name : configuration.scriptMessageHandlerNames) {
    // Connected before the name is registered, so that no message is missed. The handler
    // lives in the shell's world; the main frame's document posts to it through its half.
    const std::string signal = "script-message-received::" + name;
    glib::connectWeak(userContent_.get(), signal.c_str(), delegate_, scriptMessage);
    registerScriptMessageHandler(userContent_.get(), name.c_str(), shellWorld);
    // Both halves get the same frame choice. They meet through events on one window, so a half
    // injected without the other would have no partner.
    const bool mainFrameOnly = configuration.messagesFromMainFrameOnly;
    addScript(userContent_.get(), pageHalf(name), nullptr, mainFrameOnly);
    addScript(userContent_.get(), shellHalf(name, configuration.maximumMessageSize), shellWorld,
              mainFrameOnly);
  }
  // The console takes the same two steps as a named handler, but always from the main frame alone,
  // whatever messagesFromMainFrameOnly says. The size limit applies to its text as well.
  if (configuration.consoleMessages) {
    const std::string signal = std::string("script-message-received::") + consoleHandler;
    glib::connectWeak(userContent_.get(), signal.c_str(), delegate_, consoleMessage);
    registerScriptMessageHandler(userContent_.get(), consoleHandler, shellWorld);
    addScript(userContent_.get(), consoleHalf, nullptr, true);
    addScript(userContent_.get(), shellHalf(consoleHandler, configuration.maximumMessageSize),
              shellWorld, true);
  }
}

// Sets the same WebKit property as setBackgroundColor, so the later call wins. Drawing means
// opaque white.
void WebViewAdapter::setDrawsBackground(bool draws) {
  if (closed_) {
    return;
  }
  // Transparent: the window's colour shows behind a transparent page.
  const GdkRGBA color = draws ? GdkRGBA{1, 1, 1, 1} : GdkRGBA{0, 0, 0, 0};
  webkit_web_view_set_background_color(view_.get(), &color);
}

void WebViewAdapter::setBackgroundColor(const Color& color) {
  if (closed_) {
    return;
  }
  // Doubles on GTK 3, floats on GTK 4.
  GdkRGBA rgba;
  rgba.red = static_cast<decltype(rgba.red)>(color.red);
  rgba.green = static_cast<decltype(rgba.green)>(color.green);
  rgba.blue = static_cast<decltype(rgba.blue)>(color.blue);
  rgba.alpha = static_cast<decltype(rgba.alpha)>(color.alpha);
  webkit_web_view_set_background_color(view_.get(), &rgba);
}

void WebViewAdapter::loadHTMLString(const std::string& html) {
  if (closed_) {
    return;
  }
  // No base URI: the document has no origin of its own.
  glib::GUniquePtr<GBytes> bytes(g_bytes_new(html.data(), html.size()));
  // Loaded by length and not as a C string, so a null character in the text does not cut it short.
  webkit_web_view_load_bytes(view_.get(), bytes.get(), "text/html", "UTF-8", nullptr);
}

void WebViewAdapter::load(const UrlRequest& request) {
  if (closed_) {
    return;  // the page is gone with the view
  }
  // WebKit keeps its own cache rules and network timeouts; a request carries only its URI.
  auto uriRequest = glib::adoptGRef(webkit_uri_request_new(request.url.c_str()));
  webkit_web_view_load_request(view_.get(), uriRequest.get());
}

void WebViewAdapter::evaluateJavaScript(const std::string& script) {
  if (closed_) {
    return;
  }
  // No callback: the result and any error are not looked at.
  webkit_web_view_evaluate_javascript(view_.get(), script.data(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

// After a web process has ended, this is also a way to load the page again, since WebKit starts a
// new process for it.
void WebViewAdapter::reload() {
  if (closed_) {
    return;
  }
  webkit_web_view_reload(view_.get());
}

// There is no check for closing here: view_ is still held, so the last address can be read.
// Nothing is returned when WebKit has no address for the view.
std::optional<std::string> WebViewAdapter::url() const {
  const gchar* uri = webkit_web_view_get_uri(view_.get());
  if (!uri) {
    return std::nullopt;
  }
  return std::string(uri);
}

void WebViewAdapter::executeEditingCommand(EditingCommand command) {
  if (closed_) {
    return;
  }
  webkit_web_view_execute_editing_command(view_.get(), editingCommandName(command));
}

void WebViewAdapter::showInspector() {
  WebKitSettings* settings = webkit_web_view_get_settings(view_.get());
  // Developer extras follow configuration.inspectable, so a view not made inspectable never opens
  // the inspector.
  if (closed_ || !webkit_settings_get_enable_developer_extras(settings)) {
    return;
  }
  webkit_web_inspector_show(webkit_web_view_get_inspector(view_.get()));
}

// WebKit reports this end through web-process-terminated as done by the API, which reaches the
// delegate as endedByOwner and not as a crash.
void WebViewAdapter::terminateWebProcess() {
  if (closed_) {
    return;
  }
  webkit_web_view_terminate_web_process(view_.get());
}

}  // namespace quendrix::platform::webkitgtk
