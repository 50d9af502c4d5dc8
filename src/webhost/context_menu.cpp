/*
 * Builds the page's context menu as a list of what is kept, so a kind of entry not named here
 * stays out without being refused explicitly.
 */
#include "webhost/context_menu.h"

namespace quendrix::webhost {

std::vector<platform::ContextMenuEntry> pageContextMenuEntries(bool inspection) {
  using Entry = platform::ContextMenuEntry;
  std::vector<Entry> entries{Entry::openLink,      Entry::download,   Entry::copy,
                             Entry::mediaControls, Entry::navigation, Entry::editing,
                             Entry::spelling,      Entry::other};
  if (inspection) {
    entries.push_back(Entry::inspectElement);
  }
  return entries;
}

}  // namespace quendrix::webhost
