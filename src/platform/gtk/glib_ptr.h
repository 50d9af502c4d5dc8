#pragma once

// The shared GLib pointers, with what the desktop port holds besides: floating references and
// a few single-owner types of its own.

#include <glib-object.h>

#include "platform/glib_ptr.h"

namespace quendrix::platform {

// A floating reference (a new GtkWidget) becomes an ordinary one first.
template <typename T>
GRefPtr<T> adoptSunkGRef(T* ptr) {
  if (ptr) {
    g_object_ref_sink(ptr);
  }
  return adoptGRef(ptr);
}

template <>
struct GDeleter<gchar*> {
  void operator()(gchar** strings) const { g_strfreev(strings); }
};
template <>
struct GDeleter<GKeyFile> {
  void operator()(GKeyFile* file) const { g_key_file_unref(file); }
};
template <>
struct GDeleter<GBytes> {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
// A list of strings that the list owns.
template <>
struct GDeleter<GSList> {
  void operator()(GSList* list) const { g_slist_free_full(list, g_free); }
};

}  // namespace quendrix::platform
