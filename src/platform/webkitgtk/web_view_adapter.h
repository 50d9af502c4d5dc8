#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/glib/glib_ptr.h"
#include "platform/web_view.h"
#include "platform/webkitgtk/web_context.h"
#include "platform/webkitgtk/webkit.h"

namespace quendrix::platform::webkitgtk {

// What the toolkit's skin adds to a view: its print dialog, and files dragged onto the page.
// A view without them does not print and leaves drops to WebKit.
struct WebViewSkin {
  std::function<void(WebKitWebView* view, const std::string& fileName)> print;
  std::function<void(WebKitWebView* view, WebKitUserContentManager* content)> deliverDrops;
};

// A WebKitWebView whose navigations, new-window requests, file inputs, alerts and posted
// messages go to the delegate it was given. Each signal holds the delegate weakly; without it
// WebKit's own handling applies.
class WebViewAdapter final : public WebView {
 public:
  static std::shared_ptr<WebViewAdapter> create(const WebSession& session,
                                                const WebViewConfiguration& configuration,
                                                std::weak_ptr<WebViewDelegate> delegate,
                                                WebViewSkin skin = {});
  ~WebViewAdapter() override;
  WebViewAdapter(const WebViewAdapter&) = delete;
  WebViewAdapter& operator=(const WebViewAdapter&) = delete;

  GtkWidget* widget() const { return GTK_WIDGET(view_.get()); }
  WebKitWebView* webView() const { return view_.get(); }

  void setDrawsBackground(bool draws) override;
  void setBackgroundColor(const Color& color) override;
  void loadHTMLString(const std::string& html) override;
  void load(const UrlRequest& request) override;
  void evaluateJavaScript(const std::string& script) override;
  void reload() override;
  std::optional<std::string> url() const override;
  void executeEditingCommand(EditingCommand command) override;
  void findText(const std::string& text) override;
  void findNext() override;
  void findPrevious() override;
  void finishFind() override;
  void setFindCountObserver(std::function<void(unsigned)> observer) override;
  void setZoom(double factor) override;
  std::optional<std::string> title() const override;
  void print(const std::string& fileName) override;
  void terminateWebProcess() override;
  void showInspector() override;
  void askForAnswer(std::function<void()> answered) override;
  void tryClose() override;
  void close(std::chrono::milliseconds limit, std::function<void()> closed) override;

 private:
  WebViewAdapter(const WebSession& session, const WebViewConfiguration& configuration,
                 std::weak_ptr<WebViewDelegate> delegate);
  void connectSignals(const WebViewConfiguration& configuration);

  std::weak_ptr<WebViewDelegate> delegate_;
  WebViewSkin skin_;
  glib::GRefPtr<WebKitUserContentManager> userContent_;
  glib::GRefPtr<WebKitWebView> view_;
  glib::GRefPtr<GObject> downloadSource_;  // what starts the downloads
  // Who hears the find controller's counts; the signals hold it weakly.
  std::shared_ptr<std::function<void(unsigned)>> findCounts_;
  gulong downloads_ = 0;  // the handler on the source that hands this view's downloads over
  bool closed_ = false;   // the page has been closed, and the view destroyed
};

}  // namespace quendrix::platform::webkitgtk
