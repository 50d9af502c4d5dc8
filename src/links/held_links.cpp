/*
 * Buffers links until release or drop sets released_, which is never cleared, so hold ignores
 * later deliveries.
 */
#include "links/held_links.h"

namespace quendrix::links {

void HeldLinks::hold(std::span<const std::string> links) {
  if (released_) {
    return;
  }
  for (const std::string& link : links) {
    links_.push_back(link);
    // Checked after each push, so a 17th link evicts the first.
    if (links_.size() > limit) {
      links_.pop_front();
    }
  }
}

std::vector<std::string> HeldLinks::release() {
  released_ = true;
  std::vector<std::string> kept(links_.begin(), links_.end());
  links_.clear();
  return kept;
}

void HeldLinks::drop() {
  released_ = true;
  links_.clear();
}

}  // namespace quendrix::links
