#include "webhost/context_menu.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quendrix::webhost {
namespace {

using platform::ContextMenuEntry;

bool kept(const std::vector<ContextMenuEntry>& entries, ContextMenuEntry entry) {
  return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

TEST(ContextMenu, EveryEntryButThoseThatOpenANewWindowStays) {
  for (const bool inspection : {false, true}) {
    const std::vector<ContextMenuEntry> entries = pageContextMenuEntries(inspection);
    EXPECT_FALSE(kept(entries, ContextMenuEntry::openInNewWindow));
    // The page's own entries too, and whatever the web view adds that has no name here.
    for (const ContextMenuEntry entry :
         {ContextMenuEntry::openLink, ContextMenuEntry::download, ContextMenuEntry::copy,
          ContextMenuEntry::mediaControls, ContextMenuEntry::navigation, ContextMenuEntry::editing,
          ContextMenuEntry::spelling, ContextMenuEntry::other}) {
      EXPECT_TRUE(kept(entries, entry)) << static_cast<int>(entry) << " " << inspection;
    }
  }
}

TEST(ContextMenu, InspectElementStaysOnlyWhileInspectionIsOn) {
  EXPECT_FALSE(kept(pageContextMenuEntries(false), ContextMenuEntry::inspectElement));
  EXPECT_TRUE(kept(pageContextMenuEntries(true), ContextMenuEntry::inspectElement));
}

}  // namespace
}  // namespace quendrix::webhost
