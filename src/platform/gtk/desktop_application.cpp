#include "platform/desktop.h"

#include <gtk/gtk.h>

#include <memory>

#include "app/app_delegate.h"
#include "platform/gtk/application_adapter.h"
#include "platform/gtk/file_panels.h"
#include "platform/gtk/key_file_frame_store.h"
#include "platform/gtk/launch_workspace.h"
#include "platform/gtk/main_context_queue.h"
#include "platform/gtk/open_links.h"
#include "platform/gtk/portal_appearance.h"
#include "platform/gtk/soup_http_session.h"
#include "platform/secret/secret_store.h"
#include "runtime/resource_folder.h"

namespace quendrix::platform {

namespace {

// The icon laid out beside the resources, for a start from the build tree or a prefix that
// the icon theme does not search.
void addBundledIcons(const std::optional<std::filesystem::path>& resources) {
  if (!resources) {
    return;
  }
  const std::filesystem::path icons = resources->parent_path() / "icons";
  std::error_code error;
  if (std::filesystem::is_directory(icons, error)) {
    gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), icons.c_str());
  }
}

}  // namespace

int runDesktopApplication(std::span<const std::string> arguments) {
  // The window's class and the desktop entry share the application's identifier.
  g_set_prgname(gtk::applicationId);
  gdk_set_program_class(gtk::applicationId);
  g_set_application_name(gtk::applicationName);

  const std::vector<std::string> links = gtk::linksFromArguments(arguments);
  const auto application = gtk::ApplicationAdapter::create();
  switch (application->registerInstance(links)) {
    case gtk::ApplicationAdapter::Registration::forwarded:
      return 0;
    case gtk::ApplicationAdapter::Registration::failed:
      return 1;
    case gtk::ApplicationAdapter::Registration::primary:
      break;
  }

  const std::optional<std::filesystem::path> resources = runtime::resourceFolder();
  addBundledIcons(resources);
  // Named only where it is installed: a missing icon shows as broken in the about dialog.
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), gtk::applicationId)) {
    gtk_window_set_default_icon_name(gtk::applicationId);
  }
  // Dialogs carry their title in a header bar, like the window: a panel's message shows
  // whatever the window manager draws.
  g_object_set(gtk_settings_get_default(), "gtk-dialogs-use-header", TRUE, nullptr);

  app::AppServices services;
  services.application = application;
  services.mainQueue = std::make_shared<gtk::MainContextQueue>();
  services.panels = std::make_shared<gtk::FilePanels>(application->gtkApplication());
  services.workspace = std::make_shared<gtk::LaunchWorkspace>();
  services.http = std::make_shared<gtk::SoupHttpSession>();
  services.systemAppearance = std::make_shared<gtk::PortalAppearance>();
  services.keychainStore = platform::secret::makeSecretServiceStore();
  services.frameStore =
      std::make_shared<gtk::KeyFileFrameStore>(gtk::KeyFileFrameStore::defaultFile());
  services.resourceFolder = resources;
  services.homeFolder = runtime::homeFolder();

  // Everything lives until the loop has ended; the delegate goes first, then the services.
  const std::shared_ptr<app::AppDelegate> delegate = app::AppDelegate::create(std::move(services));
  application->setDelegate(delegate);
  return application->run(links);
}

}  // namespace quendrix::platform
