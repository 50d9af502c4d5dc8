#include "platform/gtk/menu_bar.h"

#include <string>
#include <variant>

#include "platform/glib/glib_ptr.h"
#include "platform/glib/signal_closure.h"

namespace quendrix::platform::gtk {

namespace {

struct ActionClosure {
  MenuPerformer perform;
  MenuAction action;
};

void addAction(GtkApplication* application, const MenuItem& item, const MenuPerformer& perform) {
  const std::string name(actionName(item.action));
  auto action = glib::adoptGRef(g_simple_action_new(name.c_str(), nullptr));
  glib::connectSignal(
      action.get(), "activate",
      +[](GSimpleAction*, GVariant*, gpointer data) noexcept {
        const auto& closure = *static_cast<ActionClosure*>(data);
        closure.perform(closure.action);
      },
      std::make_unique<ActionClosure>(ActionClosure{perform, item.action}));
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));

  const std::string detailed = "app." + name;
  if (const auto accelerator = acceleratorFor(item.keyEquivalent)) {
    const gchar* accelerators[] = {accelerator->c_str(), nullptr};
    gtk_application_set_accels_for_action(application, detailed.c_str(), accelerators);
  } else {
    const gchar* none[] = {nullptr};
    gtk_application_set_accels_for_action(application, detailed.c_str(), none);
  }
}

glib::GRefPtr<GMenu> renderMenu(GtkApplication* application, const Menu& menu,
                                const MenuPerformer& perform) {
  auto submenu = glib::adoptGRef(g_menu_new());
  auto section = glib::adoptGRef(g_menu_new());
  const auto closeSection = [&] {
    if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0) {
      g_menu_append_section(submenu.get(), nullptr, G_MENU_MODEL(section.get()));
    }
    section = glib::adoptGRef(g_menu_new());
  };
  for (const MenuEntry& entry : menu.entries) {
    const auto* item = std::get_if<MenuItem>(&entry);
    if (!item) {
      closeSection();
      continue;
    }
    addAction(application, *item, perform);
    const std::string title(item->title);
    const std::string detailed = "app." + std::string(actionName(item->action));
    g_menu_append(section.get(), title.c_str(), detailed.c_str());
  }
  closeSection();
  return submenu;
}

}  // namespace

void renderMenuBar(GtkApplication* application, GMenu* bar, std::span<const Menu> menus,
                   const MenuPerformer& perform) {
  g_menu_remove_all(bar);
  for (const Menu& menu : menus) {
    auto submenu = renderMenu(application, menu, perform);
    // The untitled menu is the application's own, named after it as the platform does.
    const gchar* applicationName = g_get_application_name();
    const std::string title = !menu.title.empty() ? std::string(menu.title)
                              : applicationName   ? std::string(applicationName)
                                                  : std::string();
    g_menu_append_submenu(bar, title.c_str(), G_MENU_MODEL(submenu.get()));
  }
}

std::vector<std::string> actionsBeforeThePage(std::span<const Menu> menus, bool pageRuns) {
  std::vector<std::string> names;
  for (const Menu& menu : menus) {
    for (const MenuEntry& entry : menu.entries) {
      const auto* item = std::get_if<MenuItem>(&entry);
      if (item && (item->actsBeforeThePage || (!pageRuns && item->actsWhenNoPageRuns))) {
        names.emplace_back(actionName(item->action));
      }
    }
  }
  return names;
}

std::string_view actionName(MenuAction action) {
  switch (action) {
    case MenuAction::about:
      return "about";
    case MenuAction::hide:
      return "hide";
    case MenuAction::quit:
      return "quit";
    case MenuAction::undo:
      return "undo";
    case MenuAction::redo:
      return "redo";
    case MenuAction::cut:
      return "cut";
    case MenuAction::copy:
      return "copy";
    case MenuAction::paste:
      return "paste";
    case MenuAction::selectAll:
      return "select-all";
    case MenuAction::reload:
      return "reload";
    case MenuAction::minimize:
      return "minimize";
    case MenuAction::close:
      return "close";
  }
  return "";
}

std::optional<std::string> acceleratorFor(std::string_view keyEquivalent) {
  if (keyEquivalent.empty()) {
    return std::nullopt;
  }
  const char key = keyEquivalent.front();
  if (keyEquivalent.size() == 1 && key >= 'A' && key <= 'Z') {
    return "<Primary><Shift>" + std::string(1, static_cast<char>(key - 'A' + 'a'));
  }
  return "<Primary>" + std::string(keyEquivalent);
}

}  // namespace quendrix::platform::gtk
