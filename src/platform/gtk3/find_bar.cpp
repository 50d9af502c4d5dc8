/*
 * Builds the find bar, a search entry with a status label beside it, and passes its edits and key
 * presses on to a set of handlers. The signals hold those handlers weakly and lock them for each
 * event, so the bar does not keep them alive and goes quiet once they are gone. The bar starts
 * hidden, and show() and hide() switch it.
 */
#include "platform/gtk3/find_bar.h"

#include "platform/glib/signal_closure.h"
#include "platform/gtk/find_bar_keys.h"

namespace quendrix::platform::gtk3 {

namespace {

using Handlers = std::weak_ptr<FindBarHandlers>;

void textChanged(GtkEditable* entry, Handlers* handlers) noexcept {
  if (auto heard = handlers->lock(); heard && heard->changed) {
    heard->changed(gtk_entry_get_text(GTK_ENTRY(entry)));
  }
}

gboolean keyPressed(GtkWidget*, GdkEventKey* event, Handlers* handlers) noexcept {
  auto heard = handlers->lock();
  if (!heard) {
    // FALSE lets GTK carry on with the key, so the entry still takes typing without handlers.
    return FALSE;
  }
  return gtk::actOnFindBarKey(*heard, event->keyval, GdkModifierType(event->state));
}

}  // namespace

// Only box_ is an owning reference; entry_ and status_ are plain pointers that the box keeps alive
// once they are packed.
FindBar::FindBar()
    : box_(glib::adoptSunkGRef(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6))),
      entry_(gtk_search_entry_new()),
      status_(gtk_label_new("")) {
  gtk_widget_set_name(widget(), "find-bar");
  g_object_set(widget(), "margin", 6, nullptr);
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry_), "Find in page");
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 30);
  // A screen reader names the entry, which has no label of its own.
  AtkObject* entryAccessible = gtk_widget_get_accessible(entry_);
  if (entryAccessible) {
    atk_object_set_name(entryAccessible, "Find in page");
  }
  gtk_box_pack_start(GTK_BOX(widget()), entry_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(widget()), status_, FALSE, FALSE, 0);
  // Each connection gets its own weak pointer. The "changed" signal reports an edit at once, where
  // the search entry's "search-changed" waits for a pause in typing.
  glib::connectSignal(entry_, "changed", textChanged, std::make_unique<Handlers>(handlers_));
  glib::connectSignal(entry_, "key-press-event", keyPressed, std::make_unique<Handlers>(handlers_));
  gtk_widget_show(entry_);
  gtk_widget_show(status_);
  // A gtk_widget_show_all on the window would otherwise reveal the bar; this is also why the
  // children are shown one by one above.
  gtk_widget_set_no_show_all(widget(), TRUE);
}

void FindBar::show() {
  gtk_widget_show(widget());
  gtk_widget_grab_focus(entry_);
  // An end of -1 means the end of the text: with "abc" in the entry, all three characters are
  // selected and the next key typed replaces them.
  gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
}

void FindBar::hide() {
  gtk_widget_hide(widget());
}

void FindBar::setStatus(const std::string& text) {
  gtk_label_set_text(GTK_LABEL(status_), text.c_str());
}

}  // namespace quendrix::platform::gtk3
