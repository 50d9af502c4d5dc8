// Closing a web view's page: asking it first (beforeunload), and closing it so that its
// pagehide and unload handlers run before the process ends.

#include <unistd.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/glib/signal_closure.h"
#include "platform/webkitgtk/web_view_adapter.h"
#include "runtime/process_table.h"

namespace quendrix::platform::webkitgtk {

namespace {

constexpr guint closePoll = 20;  // ms

// Whether a web content process of WebKit still runs below this process (through the
// sandbox's launcher, when there is one). Ended ones waiting to be reaped do not count.
bool webProcessRuns() {
  std::map<pid_t, runtime::ProcessStatus> table;
  for (runtime::ProcessStatus& process : runtime::processTable()) {
    table[process.pid] = std::move(process);
  }
  const pid_t self = ::getpid();
  for (const auto& [pid, entry] : table) {
    if (entry.name != "WebKitWebProces" || entry.ended()) {
      continue;
    }
    std::set<pid_t> seen;
    for (pid_t up = entry.parent; up > 1 && seen.insert(up).second;) {
      if (up == self) {
        return true;
      }
      const auto found = table.find(up);
      if (found == table.end()) {
        break;
      }
      up = found->second.parent;
    }
  }
  return false;
}

struct ClosingPage {
  std::function<void()> closed;
  gint64 deadline;  // monotonic, in microseconds
  glib::GRefPtr<WebKitWebsiteDataManager> data;
  bool asked = false;

  void finish() {
    if (auto done = std::exchange(closed, nullptr)) {
      done();
    }
  }
};

using SharedClosing = std::shared_ptr<ClosingPage>;

// Once the web process has gone, what its page stored may still be on its way into the
// storage: a request for the local storage's origins queues behind it.
void askStorage(const SharedClosing& page) {
  page->asked = true;
  webkit_website_data_manager_fetch(
      page->data.get(), WEBKIT_WEBSITE_DATA_LOCAL_STORAGE, nullptr,
      +[](GObject* manager, GAsyncResult* result, gpointer data) noexcept {
        const auto page = glib::takeFromCallback<SharedClosing>(data);
        GList* found = webkit_website_data_manager_fetch_finish(
            WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
        g_list_free_full(found, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
        (*page)->finish();
      },
      glib::releaseToCallback(std::make_unique<SharedClosing>(page)));
}

}  // namespace

void WebViewAdapter::tryClose() {
  if (closed_) {
    return;
  }
  webkit_web_view_try_close(view_.get());
}

void WebViewAdapter::close(std::chrono::milliseconds limit, std::function<void()> closed) {
  if (std::exchange(closed_, true)) {
    return;
  }
  // Disposing the view closes its page: the web process runs the page's pagehide and unload
  // handlers, hands what they store on, and ends.
  auto closing = std::make_shared<ClosingPage>(ClosingPage{
      std::move(closed), g_get_monotonic_time() + static_cast<gint64>(limit.count()) * 1000,
      glib::retainGRef(websiteDataOf(view_.get()))});
  destroyWidget(widget());
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, closePoll,
      +[](gpointer data) noexcept -> gboolean {
        const SharedClosing& page = *static_cast<SharedClosing*>(data);
        if (!page->closed) {
          return G_SOURCE_REMOVE;
        }
        if (g_get_monotonic_time() >= page->deadline) {
          page->finish();
          return G_SOURCE_REMOVE;
        }
        if (!page->asked && !webProcessRuns()) {
          askStorage(page);
        }
        return G_SOURCE_CONTINUE;
      },
      std::make_unique<SharedClosing>(closing).release(),
      +[](gpointer data) { delete static_cast<SharedClosing*>(data); });
}

}  // namespace quendrix::platform::webkitgtk
