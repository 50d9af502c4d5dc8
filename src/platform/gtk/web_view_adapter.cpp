/*
 * Wraps one WebKitWebView: WebKit's signals become calls on a WebViewDelegate, and the adapter's
 * methods become WebKit calls. create builds the object and then connects the signals, each
 * closure with its own weak pointer to the delegate; a handler that finds the delegate gone does
 * nothing or falls back to WebKit's behaviour. Where a handler returns a gboolean, TRUE claims the
 * signal and FALSE passes it on. Once closed_ is set, the page methods return without touching the
 * view, and the destructor leaves the widget alone.
 */
#include "platform/gtk/web_view_adapter.h"

#include <string>
#include <vector>

#include "platform/glib/signal_closure.h"
#include "platform/gtk/downloads.h"

namespace quendrix::platform::gtk {

namespace {

using WeakDelegate = std::weak_ptr<WebViewDelegate>;

// Null once the delegate is gone. The returned pointer keeps it alive while a handler runs, even
// if the call makes its other owners let go.
std::shared_ptr<WebViewDelegate> delegateOf(gpointer data) {
  return static_cast<WeakDelegate*>(data)->lock();
}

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
  return WEBKIT_EDITING_COMMAND_SELECT_ALL;
}

std::optional<std::string> requestURL(WebKitNavigationAction* action) {
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  if (!uri) {
    return std::nullopt;
  }
  return std::string(uri);
}

// Answers a file input exactly once: with the chosen files, or by cancelling when nothing was
// chosen or when every copy of the completion was dropped unanswered.
class FileChooserAnswer {
 public:
  // Holds a reference, since the panel may answer after the signal handler has returned.
  explicit FileChooserAnswer(WebKitFileChooserRequest* request)
      : request_(glib::retainGRef(request)) {}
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
    // Emptying request_ first marks the answer as given: a second call returns above, and the
    // destructor has nothing to cancel. The local keeps the request alive until this call ends.
    glib::GRefPtr<WebKitFileChooserRequest> request = std::move(request_);
    if (!files || files->empty()) {
      webkit_file_chooser_request_cancel(request.get());
      return;
    }
    std::vector<std::string> paths;
    for (const auto& file : *files) {
      paths.push_back(file.string());
    }
    // Built in a second pass: growing `paths` may move its strings, and short ones hold their
    // characters inside themselves, so pointers taken earlier could dangle.
    std::vector<const gchar*> pointers;
    for (const auto& path : paths) {
      pointers.push_back(path.c_str());
    }
    pointers.push_back(nullptr);
    webkit_file_chooser_request_select_files(request.get(), pointers.data());
  }

 private:
  glib::GRefPtr<WebKitFileChooserRequest> request_;
};

gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                      gpointer data) noexcept {
  // Responses keep WebKit's own handling; the policy is about navigations.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto delegate = delegateOf(data);
  if (!delegate) {
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  const auto url = requestURL(webkit_navigation_policy_decision_get_navigation_action(navigation));
  // Settled before the navigation policy is asked: the delegate learns the URL and may act on it,
  // but the decision is ignored either way.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // A link or form that targets a new window: the page never gets one.
    delegate->createWebViewForNavigation(url);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (delegate->decidePolicyForNavigation(url) == NavigationPolicy::allow) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// window.open reaches here without a new-window decision before it.
GtkWidget* createView(WebKitWebView*, WebKitNavigationAction* action, gpointer data) noexcept {
  if (auto delegate = delegateOf(data)) {
    delegate->createWebViewForNavigation(requestURL(action));
  }
  // A null view refuses the window, so window.open gives the script null.
  return nullptr;
}

gboolean runFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data) noexcept {
  auto delegate = delegateOf(data);
  if (!delegate) {
    return FALSE;
  }
  // Shared, so that the callback can be copied though FileChooserAnswer cannot. When the last copy
  // goes unanswered, the destructor cancels the request and the page's file input is not left
  // waiting.
  auto answer = std::make_shared<FileChooserAnswer>(request);
  delegate->runOpenPanel(
      [answer](std::optional<std::vector<std::filesystem::path>> files) { answer->answer(files); });
  return TRUE;
}

// Only tells the delegate: the dialog itself stays with whoever shows it.
gboolean noteBeforeUnload(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) noexcept {
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    if (auto delegate = delegateOf(data)) {
      delegate->beforeUnloadQuestionShown();
    }
  }
  // FALSE keeps the emission going, so the handlers connected after this one still see the dialog.
  return FALSE;
}

void pageClosed(WebKitWebView*, gpointer data) noexcept {
  if (auto delegate = delegateOf(data)) {
    delegate->webViewDidClose();
  }
}

gboolean scriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) noexcept {
  // Confirmations and prompts keep WebKit's own dialogs.
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_ALERT) {
    return FALSE;
  }
  auto delegate = delegateOf(data);
  if (!delegate) {
    return FALSE;
  }
  const gchar* message = webkit_script_dialog_get_message(dialog);
  delegate->runJavaScriptAlertPanel(message ? message : "");
  // TRUE ends the emission, so WebKit does not show an alert of its own as well.
  return TRUE;
}

void webProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                          gpointer data) noexcept {
  if (auto delegate = delegateOf(data)) {
    // Each case returns, so the call after the switch is reached only by a reason without a case
    // here, which is reported as a crash.
    switch (reason) {
      case WEBKIT_WEB_PROCESS_CRASHED:
        delegate->webProcessEnded(WebProcessEnd::crashed);
        return;
      case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
        delegate->webProcessEnded(WebProcessEnd::exceededMemory);
        return;
      case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
        delegate->webProcessEnded(WebProcessEnd::endedByOwner);
        return;
    }
    delegate->webProcessEnded(WebProcessEnd::crashed);
  }
}

void responsivenessChanged(GObject* view, GParamSpec*, gpointer data) noexcept {
  if (auto delegate = delegateOf(data)) {
    delegate->webProcessResponsivenessChanged(
        webkit_web_view_get_is_web_process_responsive(WEBKIT_WEB_VIEW(view)));
  }
}

void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) noexcept {
  // WebKit ends a failed load with this event too, so didFinishLoad tells that loading has ended,
  // not that it succeeded.
  if (event != WEBKIT_LOAD_FINISHED) {
    return;
  }
  if (auto delegate = delegateOf(data)) {
    const gchar* uri = webkit_web_view_get_uri(view);
    delegate->didFinishLoad(uri ? std::optional<std::string>(uri) : std::nullopt);
  }
}

void scriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                   gpointer data) noexcept {
  auto handler = delegateOf(data);
  if (!handler) {
    return;
  }
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // Keeps its default value when the message is not a string; the delegate is called all the same.
  ScriptMessageBody body;
  if (value && jsc_value_is_string(value)) {
    // As bytes with their length, so that a string holding U+0000 arrives whole.
    glib::GUniquePtr<GBytes> bytes(jsc_value_to_string_as_bytes(value));
    gsize size = 0;
    const auto* text =
        bytes ? static_cast<const char*>(g_bytes_get_data(bytes.get(), &size)) : nullptr;
    // The data pointer may be null for an empty string, which still arrives as an empty string and
    // not as the default body.
    body = text ? std::string(text, size) : std::string();
  }
  handler->didReceiveScriptMessage(body);
}

}  // namespace

std::shared_ptr<WebViewAdapter> WebViewAdapter::create(WebKitWebContext* context,
                                                       const WebViewConfiguration& configuration,
                                                       std::weak_ptr<WebViewDelegate> delegate) {
  // The signals are connected only once the shared_ptr owns the adapter, so if connecting throws,
  // the destructor still runs.
  std::shared_ptr<WebViewAdapter> adapter(
      new WebViewAdapter(context, configuration, std::move(delegate)));
  adapter->connectSignals(configuration);
  return adapter;
}

WebViewAdapter::WebViewAdapter(WebKitWebContext* context, const WebViewConfiguration& configuration,
                               std::weak_ptr<WebViewDelegate> delegate)
    : delegate_(std::move(delegate)),
      userContent_(glib::adoptGRef(webkit_user_content_manager_new())) {
  // A new widget starts with a floating reference, which is sunk here so that the adapter owns the
  // view whether or not a container takes it. The context and the content manager go in at
  // construction, as WebKit does not let them be changed later.
  view_ = glib::adoptSunkGRef(
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                   "user-content-manager", userContent_.get(), nullptr)));
  WebKitSettings* settings = webkit_web_view_get_settings(view_.get());
  // Requests for new windows reach the delegate, which never makes one, as they do elsewhere.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  if (!configuration.acceleratedCompositing) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
}

WebViewAdapter::~WebViewAdapter() {
  // The download handler sits on the context, which can outlive this view, so it is disconnected
  // by hand; zero means that there is none.
  if (downloads_) {
    g_signal_handler_disconnect(context_.get(), downloads_);
  }
  // The container holds a reference of its own; without the removal the view would stay in the
  // window after its adapter.
  if (GtkWidget* parent = closed_ ? nullptr : gtk_widget_get_parent(widget())) {
    gtk_container_remove(GTK_CONTAINER(parent), widget());
  }
}

void WebViewAdapter::connectSignals(const WebViewConfiguration& configuration) {
  const auto weak = [this] { return std::make_unique<WeakDelegate>(delegate_); };
  glib::connectSignal(view_.get(), "decide-policy", decidePolicy, weak());
  glib::connectSignal(view_.get(), "create", createView, weak());
  glib::connectSignal(view_.get(), "run-file-chooser", runFileChooser, weak());
  // Before any handler that shows dialogs, which would end the emission.
  glib::connectSignal(view_.get(), "script-dialog", noteBeforeUnload, weak());
  glib::connectSignal(view_.get(), "script-dialog", scriptDialog, weak());
  glib::connectSignal(view_.get(), "close", pageClosed, weak());
  glib::connectSignal(view_.get(), "web-process-terminated", webProcessTerminated, weak());
  glib::connectSignal(view_.get(), "load-changed", loadChanged, weak());
  glib::connectSignal(view_.get(), "notify::is-web-process-responsive", responsivenessChanged,
                      weak());
  context_ = glib::retainGRef(webkit_web_view_get_context(view_.get()));
  downloads_ = answerDownloads(context_.get(), view_.get(), delegate_);
  for (const std::string& name : configuration.scriptMessageHandlerNames) {
    // Connected before the name is registered, so that no message is missed.
    const std::string signal = "script-message-received::" + name;
    // The name is the signal's detail: for `log` the string is script-message-received::log, and
    // only messages posted to that name arrive. The names share one handler, which passes on the
    // body without the name.
    glib::connectSignal(userContent_.get(), signal.c_str(), scriptMessage, weak());
    webkit_user_content_manager_register_script_message_handler(userContent_.get(), name.c_str());
  }
}

// Sets the same WebKit colour as setBackgroundColor, so the later call wins: passing true here
// replaces a colour set there with opaque white.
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
  const GdkRGBA rgba{color.red, color.green, color.blue, color.alpha};
  webkit_web_view_set_background_color(view_.get(), &rgba);
}

void WebViewAdapter::loadHTMLString(const std::string& html) {
  if (closed_) {
    return;
  }
  // No base URI: the document has no origin of its own.
  glib::GUniquePtr<GBytes> bytes(g_bytes_new(html.data(), html.size()));
  // g_bytes_new has copied the text, so `html` need not outlive this call while the load goes on.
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

// Returns before the script has run, as WebKit evaluates it in the web process. The script is
// passed with its length, so a null character inside does not cut it short.
void WebViewAdapter::evaluateJavaScript(const std::string& script) {
  if (closed_) {
    return;
  }
  // No callback: the result and any error are not looked at.
  webkit_web_view_evaluate_javascript(view_.get(), script.data(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void WebViewAdapter::reload() {
  if (closed_) {
    return;
  }
  webkit_web_view_reload(view_.get());
}

void WebViewAdapter::executeEditingCommand(EditingCommand command) {
  if (closed_) {
    return;
  }
  webkit_web_view_execute_editing_command(view_.get(), editingCommandName(command));
}

// WebKit reports this end through web-process-terminated with its by-API reason, so the delegate
// hears of it as endedByOwner and not as a crash.
void WebViewAdapter::terminateWebProcess() {
  if (closed_) {
    return;
  }
  webkit_web_view_terminate_web_process(view_.get());
}

}  // namespace quendrix::platform::gtk
