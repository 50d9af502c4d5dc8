#pragma once

// Owning pointers for GLib and GObject values, shared by the desktop and keyring adapters.

#include <glib-object.h>

#include <memory>
#include <utility>
#include <vector>

namespace quendrix::platform::glib {

// One counted reference to a GObject instance (or a subclass). adoptGRef takes over a reference
// the caller already owns (a "transfer full" result); retainGRef adds one of its own.
template <typename T>
class GRefPtr {
 public:
  GRefPtr() = default;
  GRefPtr(std::nullptr_t) {}
  ~GRefPtr() { reset(); }
  GRefPtr(const GRefPtr& other) : ptr_(other.ptr_) {
    if (ptr_) {
      g_object_ref(ptr_);
    }
  }
  GRefPtr(GRefPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  GRefPtr& operator=(GRefPtr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  void reset() {
    if (T* old = std::exchange(ptr_, nullptr)) {
      g_object_unref(old);
    }
  }

  template <typename U>
  friend GRefPtr<U> adoptGRef(U* ptr);

 private:
  T* ptr_ = nullptr;
};

template <typename T>
GRefPtr<T> adoptGRef(T* ptr) {
  GRefPtr<T> ref;
  ref.ptr_ = ptr;
  return ref;
}

template <typename T>
GRefPtr<T> retainGRef(T* ptr) {
  if (ptr) {
    g_object_ref(ptr);
  }
  return adoptGRef(ptr);
}

// A floating reference (a new GtkWidget) becomes an ordinary one first.
template <typename T>
GRefPtr<T> adoptSunkGRef(T* ptr) {
  if (ptr) {
    g_object_ref_sink(ptr);
  }
  return adoptGRef(ptr);
}

// One deleter per single-owner type. An adapter adds a specialisation for a type of its own
// library (SecretValue, say) in a header of its own, inside this namespace.
template <typename T>
struct GDeleter;

template <>
struct GDeleter<GError> {
  void operator()(GError* error) const { g_error_free(error); }
};
template <>
struct GDeleter<gchar> {
  void operator()(gchar* text) const { g_free(text); }
};
template <>
struct GDeleter<GHashTable> {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
template <>
struct GDeleter<GVariant> {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
template <>
struct GDeleter<GMainContext> {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
// A source goes from its context as well: a timer that outlives its owner never fires.
template <>
struct GDeleter<GSource> {
  void operator()(GSource* source) const {
    g_source_destroy(source);
    g_source_unref(source);
  }
};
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
// The cells of a list only; what they point at belongs to whoever took it out.
template <>
struct GDeleter<GList> {
  void operator()(GList* list) const { g_list_free(list); }
};

template <typename T>
using GUniquePtr = std::unique_ptr<T, GDeleter<T>>;

// The out-parameter of a call that may fail.
class GErrorSlot {
 public:
  GErrorSlot() = default;
  GErrorSlot(const GErrorSlot&) = delete;
  GErrorSlot& operator=(const GErrorSlot&) = delete;
  ~GErrorSlot() {
    if (error_) {
      g_error_free(error_);
    }
  }
  // Clears an earlier error, so that one slot can serve several calls in turn.
  GError** out() {
    g_clear_error(&error_);
    return &error_;
  }
  const GError* get() const { return error_; }
  bool matches(GQuark domain, int code) const { return g_error_matches(error_, domain, code); }

 private:
  GError* error_ = nullptr;
};

// Takes over a list of GObject references (a "transfer full" list) as counted references, in
// the list's order, and frees the cells.
template <typename T>
std::vector<GRefPtr<T>> adoptObjectList(GList* list) {
  GUniquePtr<GList> cells(list);
  std::vector<GRefPtr<T>> objects;
  for (GList* cell = list; cell; cell = cell->next) {
    objects.push_back(adoptGRef(static_cast<T*>(cell->data)));
  }
  return objects;
}

}  // namespace quendrix::platform::glib
