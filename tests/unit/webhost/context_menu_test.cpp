#include "webhost/context_menu.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quendrix::webhost {
namespace {

using platform::ContextMenuEntry;

TEST(ContextMenu, NoEntryOpensANewWindow) {
  static const struct {
    ContextMenuEntry entry;
    bool kept;
  } cases[] = {
      {ContextMenuEntry::openLink, true},
      {ContextMenuEntry::openLinkInNewWindow, false},
      {ContextMenuEntry::openImageInNewWindow, false},
      {ContextMenuEntry::openFrameInNewWindow, false},
      {ContextMenuEntry::openVideoInNewWindow, false},
      {ContextMenuEntry::openAudioInNewWindow, false},
      {ContextMenuEntry::copyLink, true},
      {ContextMenuEntry::downloadLink, true},
      {ContextMenuEntry::reload, true},
      {ContextMenuEntry::editing, true},
      {ContextMenuEntry::spelling, true},
      // The page's own entries, and whatever the web view adds that has no name here.
      {ContextMenuEntry::other, true},
  };
  const std::vector<ContextMenuEntry> entries = pageContextMenuEntries();
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.entry));
    EXPECT_EQ(std::find(entries.begin(), entries.end(), c.entry) != entries.end(), c.kept);
  }
}

}  // namespace
}  // namespace quendrix::webhost
