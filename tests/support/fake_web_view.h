#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/web_view.h"
#include "tests/support/journal.h"

namespace quendrix::testing {

// A web view that loads nothing and runs no script; it records what it was asked to do.
class FakeWebView final : public platform::WebView {
 public:
  FakeWebView(std::shared_ptr<Journal> journal, platform::WebViewConfiguration configuration,
              std::weak_ptr<platform::WebViewDelegate> messageHandler)
      : configuration(std::move(configuration)),
        messageHandler(std::move(messageHandler)),
        journal_(std::move(journal)) {}

  void setNavigationDelegate(std::weak_ptr<platform::WebViewDelegate> delegate) override;
  void setUIDelegate(std::weak_ptr<platform::WebViewDelegate> delegate) override;
  void setDrawsBackground(bool draws) override;
  void loadHTMLString(const std::string& html) override;
  void load(const platform::UrlRequest& request) override;
  void evaluateJavaScript(const std::string& script) override;
  void reload() override;

  const platform::WebViewConfiguration configuration;
  const std::weak_ptr<platform::WebViewDelegate> messageHandler;
  std::weak_ptr<platform::WebViewDelegate> navigationDelegate;
  std::weak_ptr<platform::WebViewDelegate> uiDelegate;
  std::optional<bool> drawsBackground;
  std::vector<std::string> htmlLoads;
  std::vector<platform::UrlRequest> requestLoads;
  std::vector<std::string> scripts;
  int reloads = 0;

 private:
  std::shared_ptr<Journal> journal_;
};

}  // namespace quendrix::testing
