/*
 * Stands in for the application, its windows and its web views by recording calls instead of
 * showing anything. Windows and views get the application's journal when they are created, so one
 * journal holds the order of calls across all of them. Arguments worth checking are also kept in
 * the objects' own fields, often in more detail than the journal text. Callbacks are stored, and
 * run only when report() or performClose() is called or when a test takes them from their field.
 */
#include "tests/support/fake_application.h"

#include <cstdio>

namespace quendrix::testing {

std::string describe(platform::Appearance appearance) {
  return appearance == platform::Appearance::dark ? "dark" : "light";
}

// Opaque orange reads "1,0.5,0,1". Four %g values of at most 13 characters and three commas come
// to 55, well within the buffer.
std::string describe(const platform::Color& color) {
  char text[96];
  std::snprintf(text, sizeof text, "%g,%g,%g,%g", color.red, color.green, color.blue, color.alpha);
  return text;
}

void FakeWindow::setAppearance(platform::Appearance value, std::string_view theme) {
  appearance = value;
  journal_->record("window.setAppearance " + describe(value) +
                   (theme.empty() ? "" : " " + std::string(theme)));
}

void FakeWindow::setBackgroundColor(const platform::Color& color) {
  backgroundColor = color;
  journal_->record("window.setBackgroundColor " + describe(color));
}

// Keeps only the address and takes no ownership, so the view must outlive any use of contentView.
void FakeWindow::setContentView(platform::WebView& view) {
  contentView = &view;
  journal_->record("window.setContentView");
}

void FakeWindow::center() {
  journal_->record("window.center");
}

// An 800 by 600 frame at x 10, y -5 reads "800x600+10-5": a negative number brings its own sign.
// The position is left out unless both coordinates are set.
std::string describe(const platform::WindowFrame& frame) {
  std::string text = std::to_string(frame.width) + "x" + std::to_string(frame.height);
  if (frame.x && frame.y) {
    text += (*frame.x < 0 ? "" : "+") + std::to_string(*frame.x);
    text += (*frame.y < 0 ? "" : "+") + std::to_string(*frame.y);
  }
  if (frame.maximized) {
    text += " maximized";
  }
  return text;
}

void FakeWindow::applyFrame(const platform::WindowFrame& frame) {
  appliedFrames.push_back(frame);
  journal_->record("window.applyFrame " + describe(frame));
}

void FakeWindow::setFrameObserver(FrameObserver observer) {
  // Tested before the move below empties it. Clearing the observer leaves no journal entry.
  if (observer) {
    journal_->record("window.setFrameObserver");
  }
  frameObserver = std::move(observer);
}

void FakeWindow::report(platform::FrameEvent event) {
  // Calls a copy, so an observer that replaces or clears itself during the call does not destroy
  // the function being run.
  if (FrameObserver observer = frameObserver) {
    observer(event);
  }
}

void FakeWindow::makeKeyAndOrderFront() {
  ++timesMadeKey;
  journal_->record("window.makeKeyAndOrderFront");
}

void FakeWebView::setDrawsBackground(bool draws) {
  drawsBackground = draws;
  journal_->record(std::string("webView.setDrawsBackground ") + (draws ? "true" : "false"));
}

void FakeWebView::setBackgroundColor(const platform::Color& color) {
  backgroundColor = color;
  journal_->record("webView.setBackgroundColor " + describe(color));
}

void FakeWebView::loadHTMLString(const std::string& html) {
  htmlLoads.push_back(html);
  journal_->record("webView.loadHTMLString " + html);
}

// The journal gets only the URL; the whole request is in requestLoads.
void FakeWebView::load(const platform::UrlRequest& request) {
  requestLoads.push_back(request);
  journal_->record("webView.load " + request.url);
}

void FakeWebView::evaluateJavaScript(const std::string& script) {
  scripts.push_back(script);
  journal_->record("webView.evaluateJavaScript " + script);
}

void FakeWebView::reload() {
  ++reloads;
  journal_->record("webView.reload");
}

// Counts the request and goes no further: neither a close nor a callback follows.
void FakeWebView::tryClose() {
  ++closeRequests;
  journal_->record("webView.tryClose");
}

// Neither waits for the limit nor calls back. The completion stays in pendingClose until the test
// runs it, and a second call replaces it.
void FakeWebView::close(std::chrono::milliseconds limit, std::function<void()> closed) {
  closeLimit = limit;
  pendingClose = std::move(closed);
  journal_->record("webView.close");
}

void FakeWebView::showInspector() {
  journal_->record("webView.showInspector");
}

void FakeWebView::terminateWebProcess() {
  ++terminations;
  journal_->record("webView.terminateWebProcess");
}

void FakeWebView::executeEditingCommand(platform::EditingCommand command) {
  editingCommands.push_back(command);
  journal_->record("webView.executeEditingCommand");
}

// The factor is in zooms only, so a journal comparison does not depend on it.
void FakeWebView::setZoom(double factor) {
  zooms.push_back(factor);
  journal_->record("webView.setZoom");
}

void FakeWebView::print(const std::string& fileName) {
  ++prints;
  printFileNames.push_back(fileName);
  journal_->record("webView.print");
}

void FakeWindow::setFullScreen(bool fullScreen) {
  journal_->record(fullScreen ? "window.fullScreen" : "window.leaveFullScreen");
}

void FakeWindow::miniaturize() {
  ++miniaturizations;
  journal_->record("window.miniaturize");
}

// Counted and recorded before the handler is asked, so a refused close still shows in both, and
// whatever the handler records comes after it.
void FakeWindow::performClose() {
  ++closes;
  journal_->record("window.performClose");
  // As the toolkit does: the handler is asked before the window closes.
  if (!closeRequestHandler || closeRequestHandler()) {
    closed = true;
  }
}

void FakeApplication::orderFrontStandardAboutPanel() {
  ++aboutPanels;
  journal_->record("application.orderFrontStandardAboutPanel");
}

void FakeApplication::setPageRunning(bool running) {
  pageRunning = running;
  journal_->record(running ? "application.setPageRunning true"
                           : "application.setPageRunning false");
}

void FakeApplication::withdraw() {
  ++withdrawals;
  journal_->record("application.withdraw");
}

void FakeApplication::hide() {
  ++hides;
  journal_->record("application.hide");
}

// Returns to its caller like any other call; only the running flag tells that the application has
// ended.
void FakeApplication::terminate() {
  ++terminations;
  running = false;
  journal_->record("application.terminate");
}

void FakeApplication::activateIgnoringOtherApps() {
  ++activations;
  journal_->record("application.activateIgnoringOtherApps");
}

void FakeApplication::installMainMenu(std::span<const platform::Menu> installed) {
  // Copies the menus, as a span does not own what it points to. A later call replaces the earlier
  // menu.
  menu.assign(installed.begin(), installed.end());
  journal_->record("application.installMainMenu");
}

std::shared_ptr<platform::Window> FakeApplication::createWindow(
    const platform::WindowDescription& description) {
  auto window = std::make_shared<FakeWindow>(journal_, description);
  // The second owner here keeps the window open to inspection after the caller has let go of its
  // own pointer.
  windows.push_back(window);
  journal_->record("application.createWindow");
  return window;
}

// The delegate is passed on as a weak pointer, so a view kept in webViews does not prolong the
// delegate's life.
std::shared_ptr<platform::WebView> FakeApplication::createWebView(
    const platform::WebViewConfiguration& configuration,
    std::weak_ptr<platform::WebViewDelegate> delegate) {
  auto view = std::make_shared<FakeWebView>(journal_, configuration, std::move(delegate));
  webViews.push_back(view);
  journal_->record("application.createWebView");
  return view;
}

}  // namespace quendrix::testing
