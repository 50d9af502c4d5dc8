/*
 * Puts one WebKitWebView behind the platform's WebView interface, so that callers load pages and
 * run scripts without touching WebKit. The constructor is private, so an adapter is made through
 * create() and is shared from the start. The delegates sit in a block of their own and are held
 * weakly there: whoever sets one must keep it alive.
 */
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "platform/glib/glib_ptr.h"
#include "platform/web_view.h"

namespace quendrix::platform::gtk {

// A WebKitWebView whose navigations, new-window requests, file inputs, alerts and posted
// messages go to the delegates it was given. Each signal holds the delegates weakly; without
// them WebKit's own handling applies.
class WebViewAdapter final : public WebView {
 public:
  static std::shared_ptr<WebViewAdapter> create(WebKitWebContext* context,
                                                const WebViewConfiguration& configuration,
                                                std::weak_ptr<WebViewDelegate> handler);
  ~WebViewAdapter() override;
  WebViewAdapter(const WebViewAdapter&) = delete;
  WebViewAdapter& operator=(const WebViewAdapter&) = delete;

  // Borrowed, like webView(): a caller that keeps the pointer beyond the adapter's life needs its
  // own reference.
  GtkWidget* widget() const { return GTK_WIDGET(view_.get()); }
  WebKitWebView* webView() const { return view_.get(); }

  void setNavigationDelegate(std::weak_ptr<WebViewDelegate> delegate) override;
  void setUIDelegate(std::weak_ptr<WebViewDelegate> delegate) override;
  void setDrawsBackground(bool draws) override;
  void loadHTMLString(const std::string& html) override;
  void load(const UrlRequest& request) override;
  void evaluateJavaScript(const std::string& script) override;
  void reload() override;

  struct Delegates {
    std::weak_ptr<WebViewDelegate> navigation;
    std::weak_ptr<WebViewDelegate> ui;
    std::weak_ptr<WebViewDelegate> messages;
  };

 private:
  WebViewAdapter(WebKitWebContext* context, std::weak_ptr<WebViewDelegate> handler);
  void connectSignals(const WebViewConfiguration& configuration);

  std::shared_ptr<Delegates> delegates_;
  glib::GRefPtr<WebKitUserContentManager> userContent_;
  // Declared last, so released first, before the content manager and the delegates' block.
  glib::GRefPtr<WebKitWebView> view_;
};

}  // namespace quendrix::platform::gtk
