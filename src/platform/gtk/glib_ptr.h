#pragma once

// Owning pointers for the GLib, GTK and WebKit values the desktop port holds.

#include <glib-object.h>

#include <memory>
#include <utility>

namespace quendrix::platform::gtk {

// One counted reference to a GObject instance. adoptGRef takes over a reference the caller
// already owns (a "transfer full" result or a new object); retainGRef adds one of its own.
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

// A floating reference (a new GtkWidget, a new GVariant) becomes an ordinary one first.
template <typename T>
GRefPtr<T> adoptSunkGRef(T* ptr) {
  if (ptr) {
    g_object_ref_sink(ptr);
  }
  return adoptGRef(ptr);
}

// One deleter per single-owner type.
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
struct GDeleter<gchar*> {
  void operator()(gchar** strings) const { g_strfreev(strings); }
};
template <>
struct GDeleter<GVariant> {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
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
  GError** out() { return &error_; }
  const GError* get() const { return error_; }
  bool matches(GQuark domain, int code) const { return g_error_matches(error_, domain, code); }

 private:
  GError* error_ = nullptr;
};

}  // namespace quendrix::platform::gtk
