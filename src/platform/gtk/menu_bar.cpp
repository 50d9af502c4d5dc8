/*
 * Turns the menu table into GMenu models and application actions, and finds an action again from a
 * key. actionName ties the parts together: its text names the action, the menu item's target and
 * the accelerators' owner, with "app." in front for the last two. renderMenuBar installs the
 * actions and accelerators, and actionForAccelerator asks the application for them, so it finds
 * nothing for an action not yet rendered.
 */
#include "platform/gtk/menu_bar.h"

#include <string>
#include <variant>

#include "platform/glib/glib_ptr.h"
#include "platform/glib/signal_closure.h"

namespace quendrix::platform::gtk {

namespace {

// Owned by the signal connection. It holds its own copy of the performer because the action
// outlives the call that rendered it.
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
  // The map takes its own reference and drops an earlier action of the same name, so rendering
  // again replaces actions instead of piling them up.
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));

  const std::string detailed = "app." + name;
  // The strings are all gathered before any pointer is taken: a growing vector moves its strings,
  // and a short string's c_str() moves with it.
  std::vector<std::string> accelerators;
  for (const KeyShortcut& key : item.keys) {
    if (auto accelerator = acceleratorFor(key)) {
      accelerators.push_back(std::move(*accelerator));
    }
  }
  std::vector<const gchar*> pointers;
  for (const std::string& accelerator : accelerators) {
    pointers.push_back(accelerator.c_str());
  }
  // GTK reads up to the null. For an item without usable keys the list is the null alone, which
  // clears accelerators set for the action earlier.
  pointers.push_back(nullptr);
  gtk_application_set_accels_for_action(application, detailed.c_str(), pointers.data());
}

glib::GRefPtr<GMenu> renderMenu(GtkApplication* application, const Menu& menu,
                                const MenuPerformer& perform) {
  auto submenu = glib::adoptGRef(g_menu_new());
  auto section = glib::adoptGRef(g_menu_new());
  const auto closeSection = [&] {
    // Skipping empty runs keeps leading, trailing and doubled separators from leaving empty
    // sections: separator, Cut, separator, separator, Copy gives two sections of one item each.
    if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0) {
      g_menu_append_section(submenu.get(), nullptr, G_MENU_MODEL(section.get()));
    }
    // The submenu refers to the section just appended, so the next run needs a new one; reusing it
    // would add items to the section already shown.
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
  // The last run has no separator after it to close it.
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
                              : applicationName   ? "_" + std::string(applicationName)
                                                  : std::string();
    g_menu_append_submenu(bar, title.c_str(), G_MENU_MODEL(submenu.get()));
  }
}

// Names come in table order, which settles which action wins in actionForAccelerator when two
// share a key.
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

// The switch has no default, so a compiler can warn of an enumerator left out. The names are
// literals, so the returned view stays valid.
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
    case MenuAction::zoomIn:
      return "zoom-in";
    case MenuAction::zoomOut:
      return "zoom-out";
    case MenuAction::actualSize:
      return "actual-size";
    case MenuAction::print:
      return "print";
    case MenuAction::find:
      return "find";
    case MenuAction::minimize:
      return "minimize";
    case MenuAction::close:
      return "close";
    case MenuAction::toggleFullScreen:
      return "toggle-full-screen";
    case MenuAction::inspect:
      return "inspect";
  }
  return "";
}

std::optional<std::string> acceleratorFor(const KeyShortcut& key) {
  guint keyval = 0;
  if (key.functionKey >= 1 && key.functionKey <= 12) {
    // The function keys' values are consecutive: 5 gives GDK_KEY_F1 + 4, which is F5.
    keyval = GDK_KEY_F1 + (key.functionKey - 1);
  } else if (key.functionKey != 0) {
    // A function key out of range ends here rather than falling through to the character.
    return std::nullopt;
  } else if (!key.keypad) {
    keyval = gdk_unicode_to_keyval(static_cast<unsigned char>(key.character));
  } else if (key.character >= '0' && key.character <= '9') {
    // Keypad digits are consecutive too: '7' gives GDK_KEY_KP_0 + 7. A keypad character that is no
    // digit, plus or minus leaves keyval at 0 and gets no accelerator.
    keyval = GDK_KEY_KP_0 + static_cast<guint>(key.character - '0');
  } else if (key.character == '+') {
    keyval = GDK_KEY_KP_Add;
  } else if (key.character == '-') {
    keyval = GDK_KEY_KP_Subtract;
  }
  // Accelerators name keys ("plus", "KP_Add"), not the characters they type.
  const gchar* name = keyval ? gdk_keyval_name(keyval) : nullptr;
  if (!name) {
    return std::nullopt;
  }
  std::string accelerator;
  if (key.modifiers & primaryModifier) {
    accelerator += "<Primary>";
  }
  if (key.modifiers & shiftModifier) {
    accelerator += "<Shift>";
  }
  accelerator += name;
  guint parsed = 0;
  // Parsing the text back proves that GTK accepts it; a key of 0 means that it does not.
  gtk_accelerator_parse(accelerator.c_str(), &parsed, nullptr);
  if (parsed == 0) {
    return std::nullopt;
  }
  return accelerator;
}

// The result points into `names`, so it holds only until that vector is changed or destroyed. The
// first match in the order of the names wins.
const std::string* actionForAccelerator(
    GtkApplication* application, const std::vector<std::string>& names,
    const std::function<bool(guint key, GdkModifierType modifiers)>& matches) {
  for (const std::string& name : names) {
    const std::string detailed = "app." + name;
    glib::GUniquePtr<gchar*> accelerators(
        gtk_application_get_accels_for_action(application, detailed.c_str()));
    for (gchar** accelerator = accelerators.get(); accelerator && *accelerator; ++accelerator) {
      guint key = 0;
      GdkModifierType modifiers = GdkModifierType(0);
      gtk_accelerator_parse(*accelerator, &key, &modifiers);
      // Text that does not parse gives key 0 and is never offered to `matches`.
      if (key != 0 && matches(key, modifiers)) {
        return &name;
      }
    }
  }
  return nullptr;
}

}  // namespace quendrix::platform::gtk
