#include "webhost/context_menu.h"

namespace quendrix::webhost {

std::vector<platform::ContextMenuEntry> pageContextMenuEntries() {
  using Entry = platform::ContextMenuEntry;
  return {
      Entry::openLink,      Entry::downloadLink,     Entry::copyLink,      Entry::downloadImage,
      Entry::copyImage,     Entry::copyImageAddress, Entry::downloadMedia, Entry::copyMediaAddress,
      Entry::mediaControls, Entry::goBack,           Entry::goForward,     Entry::stop,
      Entry::reload,        Entry::editing,          Entry::spelling,      Entry::inspectElement,
      Entry::other};
}

}  // namespace quendrix::webhost
