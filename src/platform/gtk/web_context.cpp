#include "platform/gtk/web_context.h"

#include <filesystem>

namespace quendrix::platform::gtk {

GRefPtr<WebKitWebContext> createWebContext() {
  const std::filesystem::path data = std::filesystem::path(g_get_user_data_dir()) / "quendrix";
  const std::filesystem::path cache = std::filesystem::path(g_get_user_cache_dir()) / "quendrix";
  auto manager = adoptGRef(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  auto context = adoptGRef(webkit_web_context_new_with_website_data_manager(manager.get()));
  // Before the first web process starts; it cannot be turned on later.
  webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
  return context;
}

}  // namespace quendrix::platform::gtk
