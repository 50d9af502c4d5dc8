#include "platform/gtk/find_bar.h"

#include "platform/glib/signal_closure.h"
#include "platform/gtk/find_bar_keys.h"

namespace quendrix::platform::gtk {

namespace {

using Handlers = std::weak_ptr<FindBarHandlers>;

void textChanged(GtkEditable* entry, Handlers* handlers) noexcept {
  if (auto heard = handlers->lock(); heard && heard->changed) {
#if GTK_MAJOR_VERSION >= 4
    heard->changed(gtk_editable_get_text(entry));
#else
    heard->changed(gtk_entry_get_text(GTK_ENTRY(entry)));
#endif
  }
}

#if GTK_MAJOR_VERSION >= 4
gboolean keyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                    Handlers* handlers) noexcept {
#else
gboolean keyPressed(GtkWidget*, GdkEventKey* event, Handlers* handlers) noexcept {
  const guint keyval = event->keyval;
  const auto state = GdkModifierType(event->state);
#endif
  auto heard = handlers->lock();
  if (!heard) {
    return FALSE;
  }
  return actOnFindBarKey(*heard, keyval, state);
}

}  // namespace

FindBar::FindBar()
    : box_(glib::adoptSunkGRef(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6))),
      entry_(gtk_search_entry_new()),
      status_(gtk_label_new("")) {
  gtk_widget_set_name(widget(), "find-bar");
#if GTK_MAJOR_VERSION >= 4
  gtk_widget_set_margin_start(widget(), 6);
  gtk_widget_set_margin_end(widget(), 6);
  gtk_widget_set_margin_top(widget(), 6);
  gtk_widget_set_margin_bottom(widget(), 6);
  g_object_set(entry_, "placeholder-text", "Find in page", nullptr);
  gtk_editable_set_width_chars(GTK_EDITABLE(entry_), 30);
  // A screen reader names the entry, which has no label of its own.
  gtk_accessible_update_property(GTK_ACCESSIBLE(entry_), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 "Find in page", -1);
  gtk_box_append(GTK_BOX(widget()), entry_);
  gtk_box_append(GTK_BOX(widget()), status_);
#else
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
#endif
  glib::connectSignal(entry_, "changed", textChanged, std::make_unique<Handlers>(handlers_));
#if GTK_MAJOR_VERSION >= 4
  // Ahead of the entry's own keys, where Escape would only clear the text.
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  glib::connectSignal(keys, "key-pressed", keyPressed, std::make_unique<Handlers>(handlers_));
  gtk_widget_add_controller(entry_, keys);
  gtk_widget_set_visible(widget(), FALSE);
#else
  glib::connectSignal(entry_, "key-press-event", keyPressed, std::make_unique<Handlers>(handlers_));
  gtk_widget_show(entry_);
  gtk_widget_show(status_);
  gtk_widget_set_no_show_all(widget(), TRUE);
#endif
}

void FindBar::show() {
  gtk_widget_set_visible(widget(), TRUE);
  gtk_widget_grab_focus(entry_);
  gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
}

void FindBar::hide() {
  gtk_widget_set_visible(widget(), FALSE);
}

void FindBar::setStatus(const std::string& text) {
  gtk_label_set_text(GTK_LABEL(status_), text.c_str());
}

}  // namespace quendrix::platform::gtk
