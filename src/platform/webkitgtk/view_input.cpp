/*
 * Connects a web view's input to its delegate, with GTK 4 event controllers or GTK 3 widget
 * signals chosen at compile time. Key and click handlers report that the user acted and let the
 * event travel on. The wheel handler steps in when Ctrl is the sole shortcut modifier: it hands
 * over the vertical delta, and the delegate's answer decides whether the page still gets the
 * scroll.
 */
#include "platform/webkitgtk/view_input.h"

#include "platform/glib/signal_closure.h"

namespace quendrix::platform::webkitgtk {

namespace {

// The mask drops lock and mouse button bits first, so Ctrl with Num Lock still counts while
// Ctrl+Shift does not.
bool onlyControl(GdkModifierType state) {
  return (state & gtk_accelerator_get_default_mod_mask()) == GDK_CONTROL_MASK;
}

#if GTK_MAJOR_VERSION >= 4

gboolean keyPressed(WebViewDelegate& delegate, GtkEventControllerKey*, guint, guint,
                    GdkModifierType) noexcept {
  delegate.userDidInteract();
  return FALSE;  // the page gets the key as ever
}

void clicked(WebViewDelegate& delegate, GtkGestureClick*, gint, gdouble, gdouble) noexcept {
  delegate.userDidInteract();
}

gboolean scrolled(WebViewDelegate& delegate, GtkEventControllerScroll* controller, gdouble,
                  gdouble deltaY) noexcept {
  if (!onlyControl(
          gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller)))) {
    return FALSE;
  }
  // TRUE stops the event in the capture phase, so the page does not scroll as well.
  return delegate.wheelWithPrimaryModifier(deltaY);
}

// Added in the capture phase, so that it hears the event before the view's own handling.
GtkEventController* addController(WebKitWebView* view, GtkEventController* controller) {
  gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_CAPTURE);
  gtk_widget_add_controller(GTK_WIDGET(view), controller);  // the view owns it
  return controller;
}

#else

gboolean userInput(WebViewDelegate& delegate, GtkWidget*, GdkEvent*) noexcept {
  delegate.userDidInteract();
  return FALSE;  // the page gets the event as ever
}

gboolean scrolled(WebViewDelegate& delegate, GtkWidget*, GdkEventScroll* event) noexcept {
  if (!onlyControl(static_cast<GdkModifierType>(event->state))) {
    return FALSE;
  }
  // Wheel notches become the signs GTK 4 reports: one notch up is -1, one down is 1. A smooth
  // event brings its own, possibly fractional, delta.
  double deltaY = 0;
  if (event->direction == GDK_SCROLL_UP) {
    deltaY = -1;
  } else if (event->direction == GDK_SCROLL_DOWN) {
    deltaY = 1;
  } else if (event->direction == GDK_SCROLL_SMOOTH) {
    deltaY = event->delta_y;
  } else {
    // Sideways scrolling is left to the page, even with Ctrl held.
    return FALSE;
  }
  return delegate.wheelWithPrimaryModifier(deltaY);
}

#endif

}  // namespace

void watchUserInput(WebKitWebView* view, const std::weak_ptr<WebViewDelegate>& delegate) {
#if GTK_MAJOR_VERSION >= 4
  glib::connectWeak(addController(view, gtk_event_controller_key_new()), "key-pressed", delegate,
                    keyPressed);
  GtkGesture* click = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);  // every button
  glib::connectWeak(addController(view, GTK_EVENT_CONTROLLER(click)), "pressed", delegate, clicked);
#else
  glib::connectWeak(view, "button-press-event", delegate, userInput);
  glib::connectWeak(view, "key-press-event", delegate, userInput);
#endif
}

void watchWheelZoom(WebKitWebView* view, const std::weak_ptr<WebViewDelegate>& delegate) {
#if GTK_MAJOR_VERSION >= 4
  glib::connectWeak(
      addController(view, gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_VERTICAL)),
      "scroll", delegate, scrolled);
#else
  glib::connectWeak(view, "scroll-event", delegate, scrolled);
#endif
}

}  // namespace quendrix::platform::webkitgtk
