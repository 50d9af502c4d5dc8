/*
 * Drives the find bar from the web view's match total. Text typed in the bar reaches queryChanged
 * through the handlers wired by attach and starts a search, which zeroes the count; the status
 * stays empty until the view reports a total. Moves are sent to the view and mirrored in the
 * position kept here, so the two must change together.
 */
#include "app/find_in_page.h"

namespace quendrix::app {

std::string findCountText(bool searching, unsigned current, unsigned count) {
  if (!searching) {
    return "";
  }
  if (count == 0) {
    return "No matches";
  }
  return std::to_string(current) + " of " + std::to_string(count);
}

void FindInPage::attach(const std::weak_ptr<FindInPage>& self) {
  if (!surface_->window || !surface_->webView) {
    return;
  }
  // The window and the web view get only a weak reference, so they do not keep this object alive
  // and late events do nothing.
  const auto with = [self](auto call) {
    return [self, call](auto&&... arguments) {
      if (auto find = self.lock()) {
        call(*find, arguments...);
      }
    };
  };
  surface_->window->setFindBarHandlers(platform::FindBarHandlers{
      .changed = with([](FindInPage& find, const std::string& text) { find.queryChanged(text); }),
      .next = with([](FindInPage& find) { find.next(); }),
      .previous = with([](FindInPage& find) { find.previous(); }),
      .close = with([](FindInPage& find) { find.close(); }),
  });
  surface_->webView->setFindCountObserver(
      with([](FindInPage& find, unsigned count) { find.matchesCounted(count); }));
}

void FindInPage::open() {
  if (!surface_->window) {
    return;
  }
  const bool reopened = !open_ && !query_.empty();
  open_ = true;
  surface_->window->showFindBar();
  if (reopened) {
    // Closing took the highlight away: the kept text is found again from its first match.
    search();
  }
  showCount();
}

void FindInPage::queryChanged(const std::string& query) {
  // The same text again does not restart the search, which would lose the current match.
  if (!open_ || query == query_) {
    return;
  }
  query_ = query;
  search();
  showCount();
}

void FindInPage::search() {
  // Cleared before the view is asked: until the new count arrives, next and previous do nothing.
  count_ = 0;
  current_ = 0;
  counted_ = false;
  if (surface_->webView) {
    if (query_.empty()) {
      surface_->webView->finishFind();
    } else {
      surface_->webView->findText(query_);
    }
  }
}

void FindInPage::next() {
  if (!open_ || count_ == 0) {
    return;
  }
  // Counts from 1 and wraps: of 12 matches, 3 becomes 4 and 12 becomes 12 % 12 + 1 = 1. The zero
  // check above also protects the modulo.
  current_ = current_ % count_ + 1;
  if (surface_->webView) {
    surface_->webView->findNext();
  }
  showCount();
}

void FindInPage::previous() {
  if (!open_ || count_ == 0) {
    return;
  }
  current_ = current_ <= 1 ? count_ : current_ - 1;
  if (surface_->webView) {
    surface_->webView->findPrevious();
  }
  showCount();
}

void FindInPage::close() {
  if (!open_) {
    return;
  }
  open_ = false;
  if (surface_->webView) {
    surface_->webView->finishFind();
  }
  if (surface_->window) {
    surface_->window->hideFindBar();
  }
}

void FindInPage::matchesCounted(unsigned count) {
  // A count that comes after the bar closed or the text was cleared belongs to nothing shown.
  if (!open_ || query_.empty()) {
    return;
  }
  count_ = count;
  counted_ = true;
  if (count_ == 0) {
    current_ = 0;
  } else if (current_ == 0 || current_ > count_) {
    current_ = 1;
  }
  showCount();
}

void FindInPage::showCount() {
  if (surface_->window) {
    surface_->window->setFindBarStatus(countText());
  }
}

}  // namespace quendrix::app
