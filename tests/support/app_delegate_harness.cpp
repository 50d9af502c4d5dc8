/*
 * Wires an AppDelegate to the harness's own doubles, and reads back from the web view's recorded
 * HTML what a user would have been told. The constructor gathers the services into one struct and
 * hands it over whole. Afterwards statusMessages() runs each page in htmlLoads through
 * messageOf(), which cuts out and unescapes the text.
 */
#include "tests/support/app_delegate_harness.h"

#include <string_view>

namespace quendrix::testing {

namespace {

// The text between the status page's fixed head and tail, with "&lt;" read back as "<".
std::string messageOf(std::string_view html) {
  constexpr std::string_view headEnd = "background:transparent\">";
  constexpr std::string_view tail = "</body></html>";
  const auto start = html.find(headEnd);
  if (start == std::string_view::npos || !html.ends_with(tail)) {
    return "(not a status page)";
  }
  // The tail holds no quotation mark, so the head's end cannot overlap it and the length cannot
  // wrap below zero.
  std::string_view escaped =
      html.substr(start + headEnd.size(), html.size() - tail.size() - start - headEnd.size());
  // A "<" after the message starts its button.
  escaped = escaped.substr(0, escaped.find('<'));
  std::string message;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped.substr(i, 4) == "&lt;") {
      message += '<';
      // Three here and one from the loop step over all four characters: "a &lt; b" becomes "a <
      // b". Other entities stay as written.
      i += 3;
    } else {
      message += escaped[i];
    }
  }
  return message;
}

}  // namespace

AppDelegateHarness::AppDelegateHarness(std::optional<std::filesystem::path> resources,
                                       std::optional<std::filesystem::path> downloads,
                                       bool gpuRenderNode) {
  app::AppServices services;
  services.application = application;
  services.mainQueue = mainQueue;
  services.panels = panels;
  services.workspace = workspace;
  services.http = http;
  services.systemAppearance = systemAppearance;
  services.keychainStore = keychainStore;
  services.frameStore = frameStore;
  services.zoomStore = zoomStore;
  services.notifier = notifier;
  services.questions = questions;
  services.resourceFolder = std::move(resources);
  services.homeFolder = "/home/someone";
  services.gpuRenderNode = gpuRenderNode;
  services.downloadsFolder = std::move(downloads);
  services.now = [clock = clock] { return *clock; };
  services.log = log;
  // Moves services away, so each field must be set before this.
  delegate = app::AppDelegate::create(std::move(services));
}

// Other pages keep a placeholder entry, so indexes match those of htmlLoads.
std::vector<std::string> AppDelegateHarness::statusMessages() const {
  std::vector<std::string> messages;
  for (const auto& html : webView().htmlLoads) {
    messages.push_back(messageOf(html));
  }
  return messages;
}

}  // namespace quendrix::testing
