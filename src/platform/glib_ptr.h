#pragma once

// Owning pointers for GLib and GObject values, for the platform adapters only.

#include <glib-object.h>

#include <memory>
#include <utility>
#include <vector>

namespace quendrix::platform {

// One counted reference to a GObject instance (or a subclass). adoptRef takes over a reference
// the caller already owns (a "transfer full" result); retainRef adds one of its own.
template <typename T>
class GRef {
 public:
  GRef() = default;
  GRef(std::nullptr_t) {}
  ~GRef() { reset(); }
  GRef(const GRef& other) : ptr_(other.ptr_) {
    if (ptr_)
      g_object_ref(ptr_);
  }
  GRef(GRef&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  GRef& operator=(GRef other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  // Gives up the reference without dropping it.
  T* release() { return std::exchange(ptr_, nullptr); }
  void reset() {
    if (T* old = std::exchange(ptr_, nullptr))
      g_object_unref(old);
  }

  template <typename U>
  friend GRef<U> adoptRef(U* ptr);

 private:
  T* ptr_ = nullptr;
};

template <typename T>
GRef<T> adoptRef(T* ptr) {
  GRef<T> ref;
  ref.ptr_ = ptr;
  return ref;
}

template <typename T>
GRef<T> retainRef(T* ptr) {
  if (ptr)
    g_object_ref(ptr);
  return adoptRef(ptr);
}

// Deleters for the values that have one owner. An adapter may add a specialisation for a type
// of its own library.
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
// The list cells only; what the cells point at belongs to whoever took it out.
template <>
struct GDeleter<GList> {
  void operator()(GList* list) const { g_list_free(list); }
};

template <typename T>
using GUniquePtr = std::unique_ptr<T, GDeleter<T>>;

// The out-parameter of a call that may fail: pass out(), then read get() or take().
class GErrorSlot {
 public:
  GError** out() {
    error_.reset();
    return &raw_;
  }
  const GError* get() {
    collect();
    return error_.get();
  }
  GUniquePtr<GError> take() {
    collect();
    return std::move(error_);
  }
  ~GErrorSlot() { collect(); }

 private:
  void collect() {
    if (raw_)
      error_.reset(std::exchange(raw_, nullptr));
  }
  GError* raw_ = nullptr;
  GUniquePtr<GError> error_;
};

// Takes over a list of GObject references (a "transfer full" list) as counted references, in
// the list's order, and frees the cells.
template <typename T>
std::vector<GRef<T>> adoptObjectList(GList* list) {
  GUniquePtr<GList> cells(list);
  std::vector<GRef<T>> objects;
  for (GList* cell = list; cell; cell = cell->next) {
    objects.push_back(adoptRef(static_cast<T*>(cell->data)));
  }
  return objects;
}

}  // namespace quendrix::platform
