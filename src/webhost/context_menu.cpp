#include "webhost/context_menu.h"

namespace quendrix::webhost {

std::vector<platform::ContextMenuEntry> pageContextMenuEntries() {
  using Entry = platform::ContextMenuEntry;
  return {Entry::openLink,      Entry::download,       Entry::copy,
          Entry::mediaControls, Entry::navigation,     Entry::editing,
          Entry::spelling,      Entry::inspectElement, Entry::other};
}

}  // namespace quendrix::webhost
