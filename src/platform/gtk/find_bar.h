#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "platform/glib/glib_ptr.h"
#include "platform/window.h"

namespace quendrix::platform::gtk {

// The window's find bar: a search entry and the count beside it, in a row above the page.
// Typing reports the text; Enter, Shift+Enter and Escape report next, previous and close.
class FindBar {
 public:
  FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  GtkWidget* widget() const { return GTK_WIDGET(box_.get()); }
  void setHandlers(FindBarHandlers handlers) { *handlers_ = std::move(handlers); }
  // Shows the bar with the focus in the entry and its text selected.
  void show();
  void hide();
  void setStatus(const std::string& text);

 private:
  glib::GRefPtr<GtkWidget> box_;
  GtkWidget* entry_ = nullptr;  // the box's, which owns it
  GtkWidget* status_ = nullptr;
  std::shared_ptr<FindBarHandlers> handlers_ = std::make_shared<FindBarHandlers>();
};

}  // namespace quendrix::platform::gtk
