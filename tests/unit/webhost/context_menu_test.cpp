#include "webhost/context_menu.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quendrix::webhost {
namespace {

using platform::ContextMenuEntry;

TEST(ContextMenu, EveryEntryButThoseThatOpenANewWindowStays) {
  const std::vector<ContextMenuEntry> entries = pageContextMenuEntries();
  const auto kept = [&entries](ContextMenuEntry entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
  };
  EXPECT_FALSE(kept(ContextMenuEntry::openInNewWindow));
  // The page's own entries too, and whatever the web view adds that has no name here.
  for (const ContextMenuEntry entry :
       {ContextMenuEntry::openLink, ContextMenuEntry::download, ContextMenuEntry::copy,
        ContextMenuEntry::mediaControls, ContextMenuEntry::navigation, ContextMenuEntry::editing,
        ContextMenuEntry::spelling, ContextMenuEntry::inspectElement, ContextMenuEntry::other}) {
    EXPECT_TRUE(kept(entry)) << static_cast<int>(entry);
  }
}

}  // namespace
}  // namespace quendrix::webhost
