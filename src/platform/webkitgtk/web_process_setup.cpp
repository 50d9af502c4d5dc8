/*
 * Prepares this process and the sandbox for web processes: environment variables, the interface
 * font, fontconfig's configuration file, files below the runtime folder and folders to share. Two
 * function-local statics carry state between calls. One keeps the values that variables had before
 * they were first overwritten, which giveUserEnvironment puts back for launched programs. The
 * other lists folders that addSharedFolders mounts, so a folder has to be shared before that call
 * to reach the context.
 */
#include "platform/webkitgtk/web_process_setup.h"

#include <fontconfig/fontconfig.h>
#include <gtk/gtk.h>

#include <map>
#include <memory>

#include "platform/glib/glib_ptr.h"
#include "runtime/own_file.h"
#include "runtime/user_folders.h"

namespace quendrix::platform::webkitgtk {

namespace {

// The user's value of every variable the shell has set for itself; none where there was none.
std::map<std::string, std::optional<std::string>>& userValues() {
  static std::map<std::string, std::optional<std::string>> values;
  return values;
}

std::vector<std::filesystem::path>& sharedFolders() {
  static std::vector<std::filesystem::path> folders;
  return folders;
}

struct PatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

struct FontDescriptionFree {
  void operator()(PangoFontDescription* description) const {
    pango_font_description_free(description);
  }
};

}  // namespace

std::filesystem::path GtkWebProcessSetup::runtimeFolder() {
  return runtime::userFolders().runtime;
}

void GtkWebProcessSetup::setEnvironment(const std::vector<EnvironmentSetting>& settings) {
  for (const EnvironmentSetting& setting : settings) {
    // The old value is recorded at the first setting of a name alone. If the user had a, and the
    // shell sets b and later c, the record stays a; recording again would save b as the user's.
    if (!userValues().contains(setting.name)) {
      const gchar* value = g_getenv(setting.name.c_str());
      userValues()[setting.name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    g_setenv(setting.name.c_str(), setting.value.c_str(), TRUE);
  }
}

std::optional<std::string> GtkWebProcessSetup::interfaceFontFamily() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) {
    return std::nullopt;
  }
  glib::GUniquePtr<gchar> name;
  {
    // g_object_get returns a newly allocated string, which name then owns and frees.
    gchar* value = nullptr;
    g_object_get(settings, "gtk-font-name", &value, nullptr);
    name.reset(value);
  }
  if (!name) {
    return std::nullopt;
  }
  // The setting holds family, style and size in one string: "Sans Bold 11" yields the family
  // "Sans". The family text belongs to the description, which therefore has to outlive its use
  // below.
  const std::unique_ptr<PangoFontDescription, FontDescriptionFree> description(
      pango_font_description_from_string(name.get()));
  const char* families = pango_font_description_get_family(description.get());
  if (!families) {
    return std::nullopt;
  }
  // The families as the toolkit hands them to fontconfig, then fontconfig's own choice.
  Pattern pattern(FcPatternCreate());
  // Order is preference: "Inter, Sans" adds Inter, then Sans, with the blanks stripped. Empty
  // pieces are skipped.
  glib::GUniquePtr<gchar*> names(g_strsplit(families, ",", -1));
  for (gchar** family = names.get(); *family; ++family) {
    g_strstrip(*family);
    if (**family) {
      FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(*family));
    }
  }
  // Both substitutions have to come before the match: the first applies the configuration's
  // aliases and rules, the second fills in what the pattern leaves open.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* family = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch) {
    return std::nullopt;
  }
  // Copied because the text belongs to match, which is freed on return.
  return std::string(reinterpret_cast<const char*>(family));
}

std::optional<std::filesystem::path> GtkWebProcessSetup::fontConfiguration() {
  // The file fontconfig itself would load: FONTCONFIG_FILE and FONTCONFIG_PATH as the user set
  // them, else the system's, which takes in the user's own.
  FcChar8* file = FcConfigFilename(nullptr);
  if (!file) {
    return std::nullopt;
  }
  std::filesystem::path path(reinterpret_cast<const char*>(file));
  FcStrFree(file);
  return path;
}

std::optional<std::string> GtkWebProcessSetup::replaceFile(const std::filesystem::path& file,
                                                           const std::string& text) {
  const std::filesystem::path base = runtimeFolder();
  const std::filesystem::path relative = file.lexically_relative(base);
  // The comparison is of path text: below /run/a, the file /run/a/b/c gives b/c and passes, while
  // /run/x gives ../x and is refused. An empty result means no relative path exists, as between an
  // absolute and a relative one.
  if (relative.empty() || *relative.begin() == "..") {
    return file.string() + " is not below " + base.string();
  }
  return runtime::replaceOwnFile(base, relative, text);
}

void GtkWebProcessSetup::shareWithWebProcesses(const std::filesystem::path& folder) {
  sharedFolders().push_back(folder);
}

void giveUserEnvironment(GAppLaunchContext* context) {
  for (const auto& [name, value] : userValues()) {
    if (value) {
      // This changes the launch context alone; the process keeps the shell's values.
      g_app_launch_context_setenv(context, name.c_str(), value->c_str());
    } else {
      g_app_launch_context_unsetenv(context, name.c_str());
    }
  }
}

void addSharedFolders(WebKitWebContext* context) {
  for (const std::filesystem::path& folder : sharedFolders()) {
    // TRUE mounts the folder read-only.
    webkit_web_context_add_path_to_sandbox(context, folder.c_str(), TRUE);
  }
}

}  // namespace quendrix::platform::webkitgtk
