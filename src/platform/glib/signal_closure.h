#pragma once

// The one way C callbacks reach C++ here: a captureless callback, its data on the heap, and a
// deleter registered with GLib that frees the data when the handler goes away.

#include <glib-object.h>

#include <memory>

namespace quendrix::platform::glib {

// Connects `callback` (a captureless lambda turned into a function pointer, whose last argument
// is a Data*) to the signal. The data lives until the handler is disconnected or the instance
// is finalised.
template <typename Data, typename Callback>
gulong connectSignal(gpointer instance, const char* signal, Callback callback,
                     std::unique_ptr<Data> data, GConnectFlags flags = GConnectFlags(0)) {
  return g_signal_connect_data(
      instance, signal, G_CALLBACK(callback), data.release(),
      +[](gpointer pointer, GClosure*) { delete static_cast<Data*>(pointer); }, flags);
}

// The user data of an asynchronous GIO call: released into the call and taken back, as the
// first thing, by its callback.
template <typename Data>
gpointer releaseToCallback(std::unique_ptr<Data> data) {
  return data.release();
}

template <typename Data>
std::unique_ptr<Data> takeFromCallback(gpointer pointer) {
  return std::unique_ptr<Data>(static_cast<Data*>(pointer));
}

}  // namespace quendrix::platform::glib
