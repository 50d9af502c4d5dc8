#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_services.h"
#include "app/surface.h"
#include "platform/web_view.h"
#include "webhost/navigation_policy.h"
#include "webhost/page_messages.h"

namespace quendrix::app {

// What the page asks of the shell: where its navigations and new windows go (the desktop gets
// what the user clicked, without the access token), the messages of the engine's own page (a
// theme, a folder), and the file chooser of its file inputs. Main thread only.
class PageRequests : public std::enable_shared_from_this<PageRequests> {
 public:
  // Where the requests lead.
  struct Links {
    std::function<std::optional<std::string>()> engineAddress;
    // A quendrix link the page navigated to.
    std::function<void(const std::vector<std::string>& urls)> openLinks;
    // The page navigated to the status page's Reload.
    std::function<void()> reloadClicked;
    std::function<void(std::string_view value)> requestTheme;
  };

  PageRequests(std::shared_ptr<const AppServices> services, std::shared_ptr<const Surface> surface,
               Links links);

  platform::NavigationPolicy decidePolicyForNavigation(const platform::NavigationAction& action);
  void createWebViewForNavigation(const platform::NavigationAction& action);
  void userInput();
  void didReceiveScriptMessage(const platform::ScriptMessageBody& body);
  void runOpenPanel(platform::WebViewDelegate::FileChooserCompletion completion);

 private:
  // Hands a URL the page asked for to the desktop, without the access token.
  void openOutside(const std::string& url);
  void requestFolder(webhost::FolderRequest request);
  void folderChosen(const webhost::FolderRequest& request, platform::ModalResponse response,
                    const std::vector<std::filesystem::path>& chosen);

  const std::shared_ptr<const AppServices> services_;
  const std::shared_ptr<const Surface> surface_;
  const Links links_;
  webhost::NavigationGate navigationGate_;
  bool folderPanelOpen_ = false;  // one folder panel at a time
};

}  // namespace quendrix::app
