// Closing a web view's page: asking it first (beforeunload), and closing it so that its
// pagehide and unload handlers run before the process ends.

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "platform/gtk/web_view_adapter.h"

namespace quendrix::platform::gtk {

namespace {

constexpr guint closePoll = 20;  // ms

// Whether a web content process of WebKit still runs below this process (through the
// sandbox's launcher, when there is one). Ended ones waiting to be reaped do not count.
bool webProcessRuns() {
  struct Entry {
    pid_t parent;
    std::string name;
    char state;
  };
  std::map<pid_t, Entry> table;
  DIR* proc = ::opendir("/proc");
  if (!proc) {
    return false;
  }
  while (const dirent* entry = ::readdir(proc)) {
    const std::string name = entry->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream stat("/proc/" + name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
      continue;
    }
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
      continue;
    }
    std::istringstream fields(line.substr(close + 1));
    char state = 0;
    long parent = 0;
    if (fields >> state >> parent) {
      table[std::stoi(name)] = {static_cast<pid_t>(parent), line.substr(open + 1, close - open - 1),
                                state};
    }
  }
  ::closedir(proc);
  const pid_t self = ::getpid();
  for (const auto& [pid, entry] : table) {
    if (entry.name != "WebKitWebProces" || entry.state == 'Z' || entry.state == 'X') {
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
};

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
  gtk_widget_destroy(widget());
  auto closing = std::make_unique<ClosingPage>(ClosingPage{
      std::move(closed), g_get_monotonic_time() + static_cast<gint64>(limit.count()) * 1000});
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, closePoll,
      +[](gpointer data) noexcept -> gboolean {
        auto& page = *static_cast<ClosingPage*>(data);
        if (webProcessRuns() && g_get_monotonic_time() < page.deadline) {
          return G_SOURCE_CONTINUE;
        }
        if (auto closed = std::exchange(page.closed, nullptr)) {
          closed();
        }
        return G_SOURCE_REMOVE;
      },
      closing.release(), +[](gpointer data) { delete static_cast<ClosingPage*>(data); });
}

}  // namespace quendrix::platform::gtk
