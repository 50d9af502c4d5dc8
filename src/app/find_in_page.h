#pragma once

#include <memory>
#include <string>

#include "app/surface.h"

namespace quendrix::app {

// What the find bar says beside its entry: nothing without a text to find, "No matches", or
// "3 of 12" for the third of twelve.
std::string findCountText(bool searching, unsigned current, unsigned count);

// Find in page: the bar's state, the text it looks for and which match is current. The web view
// finds and counts; it does not tell which match is highlighted, so that is kept here: the first
// at a new search, one on or back with Enter and Shift+Enter, around at either end. Main thread
// only.
class FindInPage {
 public:
  explicit FindInPage(std::shared_ptr<const Surface> surface) : surface_(std::move(surface)) {}

  // Wires the window's bar and the web view's counts; once both exist.
  void attach(const std::weak_ptr<FindInPage>& self);

  // Edit > Find… and Ctrl+F the page left alone: the bar shows, its entry takes the focus.
  void open();
  void queryChanged(const std::string& query);
  void next();
  void previous();
  // Escape: the bar goes, the highlight too, and the page has the focus again.
  void close();
  // The web view's count for the text last searched.
  void matchesCounted(unsigned count);

  bool isOpen() const { return open_; }
  const std::string& query() const { return query_; }
  unsigned current() const { return current_; }
  // Nothing until the web view has counted the text's matches.
  std::string countText() const {
    return findCountText(!query_.empty() && counted_, current_, count_);
  }

 private:
  void search();
  void showCount();

  const std::shared_ptr<const Surface> surface_;
  bool open_ = false;
  std::string query_;
  unsigned count_ = 0;
  bool counted_ = false;
  unsigned current_ = 0;  // 1 for the first match; 0 while there is none
};

}  // namespace quendrix::app
