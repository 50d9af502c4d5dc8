// The menu table as a GMenu bar with its actions and accelerators, and the choosers built for
// the panels' settings.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "app/menu.h"
#include "platform/gtk/file_panels.h"
#include "platform/gtk/menu_bar.h"
#include "runtime/resource_folder.h"

namespace quendrix::platform::gtk3 {

using gtk::acceleratorFor;
using gtk::actionName;
using gtk::actionsBeforeThePage;
using gtk::makeFileChooser;
using gtk::makeSaveChooser;
using gtk::renderMenuBar;

namespace {

// The application is made on the first call and held by the static reference, so later calls give
// the same one. The pointer is borrowed: a caller must not unref it.
GtkApplication* sharedApplication() {
  static glib::GRefPtr<GtkApplication> shared = [] {
    // The new application comes with a reference that adoptGRef takes over without adding another.
    // NON_UNIQUE keeps registration from looking for, or handing over to, another instance with
    // the same id.
    auto created =
        glib::adoptGRef(gtk_application_new("app.quendrix.MenuTest", G_APPLICATION_NON_UNIQUE));
    // Registering runs the application's startup without entering its main loop, so the tests can
    // use its actions and accelerators directly.
    g_application_register(G_APPLICATION(created.get()), nullptr, nullptr);
    return created;
  }();
  return shared.get();
}

// Gives "" both when the attribute is absent and when it is not a string, so an item without an
// action shows up in a comparison as "label=".
std::string attribute(GMenuModel* model, int item, const char* name) {
  gchar* value = nullptr;
  // The "s" format hands out a newly allocated copy, which is why it is freed below. When the call
  // fails there is no copy to free.
  if (!g_menu_model_get_item_attribute(model, item, name, "s", &value)) {
    return "";
  }
  std::string text(value);
  g_free(value);
  return text;
}

// Each menu's items as "label=action", sections split by "--".
std::vector<std::string> describe(GMenuModel* menu) {
  std::vector<std::string> lines;
  // The items of a menu are expected to be links to sections, so the labels and actions are read
  // one level further down.
  for (int section = 0; section < g_menu_model_get_n_items(menu); ++section) {
    // The separator stands between sections only: one item, then a section of three, gives five
    // lines, and a menu of one section gives no "--" at all.
    if (section > 0) {
      lines.push_back("--");
    }
    // The link comes back with a reference of its own, released once the section has been read.
    GMenuModel* items = g_menu_model_get_item_link(menu, section, G_MENU_LINK_SECTION);
    for (int item = 0; item < g_menu_model_get_n_items(items); ++item) {
      lines.push_back(attribute(items, item, G_MENU_ATTRIBUTE_LABEL) + "=" +
                      attribute(items, item, G_MENU_ATTRIBUTE_ACTION));
    }
    g_object_unref(items);
  }
  return lines;
}

// The keys come back in GTK's order and spelling. An action without accelerators gives an empty
// vector, which is what the "app.about" row expects.
std::vector<std::string> accelerators(GtkApplication* application, const char* action) {
  std::vector<std::string> keys;
  gchar** list = gtk_application_get_accels_for_action(application, action);
  for (gchar** key = list; key && *key; ++key) {
    keys.emplace_back(*key);
  }
  // Frees the strings together with the array, which is fine by now because the vector holds
  // copies.
  g_strfreev(list);
  return keys;
}

TEST(MenuBar, RendersTheTableWithSectionsActionsAndAccelerators) {
  // Unlike gtk_init, the check returns FALSE when no display can be opened, so a machine without
  // one skips the test instead of ending the program.
  if (!gtk_init_check(nullptr, nullptr)) {
    GTEST_SKIP() << "no display";
  }
  g_set_application_name("Quendrix");
  GtkApplication* application = sharedApplication();
  auto bar = glib::adoptGRef(g_menu_new());
  // The callbacks write here by reference while the shared application outlives the test, so the
  // actions may only be activated before this function returns.
  std::vector<MenuAction> performed;
  renderMenuBar(application, bar.get(), app::mainMenu(),
                [&](MenuAction action) { performed.push_back(action); });
  // Rendering again replaces the bar rather than adding to it.
  renderMenuBar(application, bar.get(), app::mainMenu(),
                [&](MenuAction action) { performed.push_back(action); });

  GMenuModel* model = G_MENU_MODEL(bar.get());
  // Two renderings that added up would give eight menus. The assertion stops the test because the
  // loop below reads items 0 to 3 of this model.
  ASSERT_EQ(g_menu_model_get_n_items(model), 4);
  // The underscore in a label marks the letter that follows as its mnemonic, so it is part of the
  // text compared.
  const std::vector<std::string> titles{"_Quendrix", "_Edit", "_View", "_Window"};
  const std::vector<std::vector<std::string>> menus{
      {"_About Quendrix=app.about", "--", "_Hide Quendrix=app.hide", "_Print\u2026=app.print",
       "_Quit Quendrix=app.quit"},
      {"_Undo=app.undo", "_Redo=app.redo", "--", "Cu_t=app.cut", "_Copy=app.copy",
       "_Paste=app.paste", "Select _All=app.select-all", "--", "_Find\u2026=app.find"},
      {"_Reload=app.reload", "--", "Zoom _In=app.zoom-in", "Zoom _Out=app.zoom-out",
       "Actual _Size=app.actual-size", "--", "_Full Screen=app.toggle-full-screen"},
      {"_Minimize=app.minimize", "_Close=app.close"},
  };
  for (int index = 0; index < 4; ++index) {
    EXPECT_EQ(attribute(model, index, G_MENU_ATTRIBUTE_LABEL), titles[index]);
    // This is null when the entry has no submenu, and describe must not be given null, so the test
    // stops there. Otherwise the reference is released after use.
    GMenuModel* submenu = g_menu_model_get_item_link(model, index, G_MENU_LINK_SUBMENU);
    ASSERT_TRUE(submenu);
    EXPECT_EQ(describe(submenu), menus[index]) << titles[index];
    g_object_unref(submenu);
  }

  // Each row names the full list of keys in order, so an extra key fails as much as a missing one.
  // The first key of a list is not interchangeable with the others.
  const struct {
    const char* action;
    std::vector<std::string> keys;
  } expected[] = {
      {"app.about", {}},
      {"app.hide", {"<Primary>h"}},
      {"app.quit", {"<Primary>q"}},
      {"app.undo", {"<Primary>z"}},
      {"app.redo", {"<Primary><Shift>z"}},
      {"app.select-all", {"<Primary>a"}},
      {"app.reload", {"<Primary>r", "F5"}},
      {"app.zoom-in", {"<Primary>plus", "<Primary>equal", "<Primary>KP_Add"}},
      {"app.zoom-out", {"<Primary>minus", "<Primary>KP_Subtract"}},
      {"app.actual-size", {"<Primary>0", "<Primary>KP_0"}},
      {"app.print", {"<Primary>p"}},
      {"app.find", {"<Primary>f"}},
      {"app.minimize", {"<Primary>m"}},
      {"app.close", {"<Primary>w"}},
      {"app.toggle-full-screen", {"F11"}},
  };
  for (const auto& row : expected) {
    EXPECT_EQ(accelerators(application, row.action), row.keys) << row.action;
  }

  // The action group knows its actions by their bare names. The "app." prefix belongs to the menu
  // items and the accelerator lookups only.
  g_action_group_activate_action(G_ACTION_GROUP(application), "reload", nullptr);
  g_action_group_activate_action(G_ACTION_GROUP(application), "redo", nullptr);
  // One entry for each activation also shows that the second rendering replaced the actions of the
  // first: a handler left over would have recorded reload or redo twice.
  EXPECT_EQ(performed, (std::vector<MenuAction>{MenuAction::reload, MenuAction::redo}));
  // Only these act before the page sees their keys.
  EXPECT_EQ(actionsBeforeThePage(app::mainMenu()), (std::vector<std::string>{"quit", "close"}));
}

TEST(MenuBar, KeyShortcutsBecomeAccelerators) {
  using platform::KeyShortcut;
  using platform::primaryModifier;
  using platform::shiftModifier;
  // The key's fields are given by position: character, modifiers, whether it is on the keypad,
  // function key number. Those left out keep their defaults, so {'r'} alone already carries the
  // primary modifier.
  struct Case {
    KeyShortcut key;
    // Empty when the key cannot be written as an accelerator.
    std::optional<std::string> accelerator;
  };
  // The keypad flag changes the name and not just the modifiers: '+' gives "plus" without it and
  // "KP_Add" with it. Function keys are tried on both sides of the limit, 12 giving "F12" and 13
  // giving nothing.
  const Case cases[] = {
      {{'r'}, "<Primary>r"},
      {{'z', primaryModifier | shiftModifier}, "<Primary><Shift>z"},
      {{'+'}, "<Primary>plus"},  // a character is not a key name: "<Primary>+" does not parse
      {{'='}, "<Primary>equal"},
      {{'-'}, "<Primary>minus"},
      {{'0'}, "<Primary>0"},
      {{'+', primaryModifier, true}, "<Primary>KP_Add"},
      {{'-', primaryModifier, true}, "<Primary>KP_Subtract"},
      {{'0', primaryModifier, true}, "<Primary>KP_0"},
      {{'x', primaryModifier, true}, std::nullopt},  // no such key on the keypad
      {{'\0'}, std::nullopt},
      {{'\0', 0, false, 5}, "F5"},
      {{'\0', primaryModifier, false, 12}, "<Primary>F12"},
      {{'\0', 0, false, 13}, std::nullopt},  // no such function key
  };
  for (const auto& c : cases) {
    EXPECT_EQ(acceleratorFor(c.key), c.accelerator) << c.key.character;
  }
  // The capital inside the enumerator turns into a dash, the form used in "app.select-all" above.
  EXPECT_EQ(actionName(MenuAction::selectAll), "select-all");
}

TEST(FileChooser, FollowsThePanelsSettings) {
  if (!gtk_init_check(nullptr, nullptr)) {
    GTEST_SKIP() << "no display";
  }
  OpenPanelSettings folder;
  folder.chooses = PanelChoice::folders;
  folder.prompt = "Choose";
  folder.canCreateDirectories = true;
  folder.message = "Choose where to create the new project";
  // The null parent means that no window is needed. The chooser is only built and asked about its
  // settings, never shown.
  auto chooser = makeFileChooser(nullptr, folder);
  GtkFileChooser* asChooser = GTK_FILE_CHOOSER(chooser.get());
  EXPECT_EQ(gtk_file_chooser_get_action(asChooser), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
  EXPECT_FALSE(gtk_file_chooser_get_select_multiple(asChooser));
  EXPECT_TRUE(gtk_file_chooser_get_create_folders(asChooser));
  // The message becomes the title of the dialog and the prompt becomes the label of its accept
  // button, so the two must not be swapped.
  EXPECT_STREQ(gtk_native_dialog_get_title(GTK_NATIVE_DIALOG(chooser.get())),
               "Choose where to create the new project");
  EXPECT_STREQ(gtk_file_chooser_native_get_accept_label(chooser.get()), "Choose");
  EXPECT_TRUE(gtk_native_dialog_get_modal(GTK_NATIVE_DIALOG(chooser.get())));

  // Only this flag changes, so the different answer can come from nothing else. The unnamed
  // chooser lives until the end of the whole expression, long enough for the raw pointer taken
  // from it.
  folder.canCreateDirectories = false;
  EXPECT_FALSE(gtk_file_chooser_get_create_folders(
      GTK_FILE_CHOOSER(makeFileChooser(nullptr, folder).get())));

  // A file input's chooser: one file, never a folder, whatever the input wanted.
  OpenPanelSettings file;
  // The settings are left at their defaults here, so this also fixes what the defaults mean: open
  // one existing file.
  auto fileChooser = makeFileChooser(nullptr, file);
  EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(fileChooser.get())),
            GTK_FILE_CHOOSER_ACTION_OPEN);
  EXPECT_FALSE(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(fileChooser.get())));

  // A download's: saving, the name offered, asking before replacing.
  const std::string downloads = g_get_tmp_dir();
  // The name holds a space and a two-byte UTF-8 letter, and both have to come back unchanged when
  // the chooser is asked for it below.
  auto saveChooser = makeSaveChooser(nullptr, SavePanelSettings{"report \xc3\xa9.txt", downloads});
  GtkFileChooser* save = GTK_FILE_CHOOSER(saveChooser.get());
  EXPECT_EQ(gtk_file_chooser_get_action(save), GTK_FILE_CHOOSER_ACTION_SAVE);
  EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(save));
  EXPECT_TRUE(gtk_native_dialog_get_modal(GTK_NATIVE_DIALOG(saveChooser.get())));
  // GTK returns an allocated copy here, and the GUniquePtr frees it.
  glib::GUniquePtr<gchar> name(gtk_file_chooser_get_current_name(save));
  EXPECT_STREQ(name.get(), "report \xc3\xa9.txt");
}

}  // namespace
}  // namespace quendrix::platform::gtk3
