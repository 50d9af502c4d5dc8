/*
 * Builds a hidden row of search entry and status label, and passes edits and key presses to the
 * handlers. The signal closures hold only weak pointers, so a signal that comes after the handlers
 * are gone does nothing. The constructor wires everything; show, hide and setStatus then only
 * change the widgets.
 */
#include "platform/gtk4/find_bar.h"

#include "platform/glib/signal_closure.h"
#include "platform/gtk/find_bar_keys.h"

namespace quendrix::platform::gtk4 {

namespace {

using Handlers = std::weak_ptr<FindBarHandlers>;

void textChanged(GtkEditable* entry, Handlers* handlers) noexcept {
  // The lock keeps the handlers alive through the call, and changed itself may be unset.
  if (auto heard = handlers->lock(); heard && heard->changed) {
    heard->changed(gtk_editable_get_text(entry));
  }
}

gboolean keyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                    Handlers* handlers) noexcept {
  auto heard = handlers->lock();
  if (!heard) {
    // FALSE lets the key go on to the entry.
    return FALSE;
  }
  return gtk::actOnFindBarKey(*heard, keyval, state);
}

}  // namespace

FindBar::FindBar()
    : box_(glib::adoptSunkGRef(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6))),
      entry_(gtk_search_entry_new()),
      status_(gtk_label_new("")) {
  gtk_widget_set_name(widget(), "find-bar");
  gtk_widget_set_margin_start(widget(), 6);
  gtk_widget_set_margin_end(widget(), 6);
  gtk_widget_set_margin_top(widget(), 6);
  gtk_widget_set_margin_bottom(widget(), 6);
  g_object_set(entry_, "placeholder-text", "Find in page", nullptr);
  gtk_editable_set_width_chars(GTK_EDITABLE(entry_), 30);
  // A screen reader names the entry, which has no label of its own.
  gtk_accessible_update_property(GTK_ACCESSIBLE(entry_), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 "Find in page", -1);
  // The box takes over the entry and the label here, so they live as long as it holds them.
  gtk_box_append(GTK_BOX(widget()), entry_);
  gtk_box_append(GTK_BOX(widget()), status_);
  // Heard at every edit, where the search entry's own search-changed signal waits for a pause.
  glib::connectSignal(entry_, "changed", textChanged, std::make_unique<Handlers>(handlers_));
  // Ahead of the entry's own keys, where Escape would only clear the text.
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  glib::connectSignal(keys, "key-pressed", keyPressed, std::make_unique<Handlers>(handlers_));
  gtk_widget_add_controller(entry_, keys);
  // GTK 4 widgets start out visible.
  gtk_widget_set_visible(widget(), FALSE);
}

void FindBar::show() {
  gtk_widget_set_visible(widget(), TRUE);
  gtk_widget_grab_focus(entry_);
  // From 0 to -1 is the whole text, so typing replaces the last search.
  gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
}

void FindBar::hide() {
  // The entry keeps its text for the next show.
  gtk_widget_set_visible(widget(), FALSE);
}

void FindBar::setStatus(const std::string& text) {
  gtk_label_set_text(GTK_LABEL(status_), text.c_str());
}

}  // namespace quendrix::platform::gtk4
