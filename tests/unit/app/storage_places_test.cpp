/*
 * Checks where the program keeps its files, in two steps that feed each other. userFolders turns
 * environment variables and the home folder into four base folders, and storagePlaces turns those
 * into the program's own paths. Neither test touches the real environment or the disk.
 */
#include "app/storage_places.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace quendrix::app {
namespace {

using runtime::UserFolders;

TEST(StoragePlaces, TheBaseFoldersComeFromTheEnvironmentOrTheHome) {
  static const struct {
    std::map<std::string, std::string> environment;
    // The order is data, cache, state, runtime.
    UserFolders folders;
  } cases[] = {
      {{}, {"/h/.local/share", "/h/.cache", "/h/.local/state", "/h/.cache"}},
      // Empty counts as unset.
      {{{"XDG_DATA_HOME", ""},
        {"XDG_CACHE_HOME", ""},
        {"XDG_STATE_HOME", ""},
        {"XDG_RUNTIME_DIR", ""}},
       {"/h/.local/share", "/h/.cache", "/h/.local/state", "/h/.cache"}},
      {{{"XDG_DATA_HOME", "/d"},
        {"XDG_CACHE_HOME", "/c"},
        {"XDG_STATE_HOME", "/s"},
        {"XDG_RUNTIME_DIR", "/run/user/1000"}},
       {"/d", "/c", "/s", "/run/user/1000"}},
      // Without a runtime folder the cache folder stands in, wherever that is.
      {{{"XDG_CACHE_HOME", "/c"}}, {"/h/.local/share", "/c", "/h/.local/state", "/c"}},
  };
  for (const auto& c : cases) {
    // Stands in for getenv: null when unset. The returned pointer leads into the static table, so
    // it outlives the call.
    const auto variable = [&c](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(runtime::userFolders(variable, "/h"), c.folders);
  }
}

TEST(StoragePlaces, EverythingLivesUnderTheApplicationsName) {
  // The runtime folder is the one passed on without "quendrix" added.
  const platform::StoragePlaces places =
      storagePlaces(UserFolders{"/d", "/c", "/s", "/run/user/1000"});
  EXPECT_EQ(places,
            (platform::StoragePlaces{"/d/quendrix", "/d/quendrix/cookies.sqlite", "/c/quendrix",
                                     "/run/user/1000", "/s/quendrix/window-frames.ini",
                                     "/s/quendrix/zoom.ini"}));
}

}  // namespace
}  // namespace quendrix::app
