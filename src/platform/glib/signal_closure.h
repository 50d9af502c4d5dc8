#pragma once

// The one way C callbacks reach C++ here: a captureless callback, its data on the heap, and a
// deleter registered with GLib that frees the data when the handler goes away.

#include <glib-object.h>

#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace quendrix::platform::glib {

namespace detail {

struct MissingSignals {
  std::mutex mutex;
  std::vector<std::string> names;
};

inline MissingSignals& missingSignalRegistry() {
  static MissingSignals registry;
  return registry;
}

}  // namespace detail

// Whether the instance's type has the signal ("name" or "name::detail"; for "notify::property",
// the property as well). A toolkit that renames a signal or a property still compiles and would
// silently lose its events, so a signal it lacks is logged, kept for missingSignals() and never
// connected.
inline bool hasSignal(gpointer instance, const char* signal) {
  guint id = 0;
  GQuark detail = 0;
  if (G_TYPE_CHECK_INSTANCE(instance) &&
      g_signal_parse_name(signal, G_TYPE_FROM_INSTANCE(instance), &id, &detail, TRUE)) {
    // "notify::name" parses whatever the name; the property has to be there too.
    if (detail == 0 || !G_IS_OBJECT(instance) || g_strcmp0(g_signal_name(id), "notify") != 0 ||
        g_object_class_find_property(G_OBJECT_GET_CLASS(instance), g_quark_to_string(detail))) {
      return true;
    }
  }
  const std::string name =
      std::string(G_TYPE_CHECK_INSTANCE(instance) ? G_OBJECT_TYPE_NAME(instance)
                                                  : "(no instance)") +
      "::" + signal;
  g_warning("the shell connects to a signal its object does not have: %s", name.c_str());
  auto& registry = detail::missingSignalRegistry();
  std::lock_guard lock(registry.mutex);
  registry.names.push_back(name);
  return false;
}

// Every connection that found no such signal since the process started, as "Type::signal".
inline std::vector<std::string> missingSignals() {
  auto& registry = detail::missingSignalRegistry();
  std::lock_guard lock(registry.mutex);
  return registry.names;
}

// Connects `callback` (a captureless lambda turned into a function pointer, whose last argument
// is a Data*) to the signal. The data lives until the handler is disconnected or the instance
// is finalised; 0 and no connection when the instance has no such signal.
template <typename Data, typename Callback>
gulong connectSignal(gpointer instance, const char* signal, Callback callback,
                     std::unique_ptr<Data> data, GConnectFlags flags = GConnectFlags(0)) {
  if (!hasSignal(instance, signal)) {
    return 0;
  }
  return g_signal_connect_data(
      instance, signal, G_CALLBACK(callback), data.release(),
      +[](gpointer pointer, GClosure*) { delete static_cast<Data*>(pointer); }, flags);
}

// The same for a callback that needs no data, or data that outlives the handler.
template <typename Callback>
gulong connectSignal(gpointer instance, const char* signal, Callback callback,
                     gpointer borrowed = nullptr) {
  if (!hasSignal(instance, signal)) {
    return 0;
  }
  return g_signal_connect(instance, signal, G_CALLBACK(callback), borrowed);
}

namespace detail {

struct Unbound {};

template <typename Owner, typename Bound, typename First, typename Result, typename... Args>
struct WeakHandler {
  using Heard = std::conditional_t<std::is_same_v<Bound, Unbound>, Result (*)(First, Args...),
                                   Result (*)(First, const Bound&, Args...)>;
  std::weak_ptr<Owner> owner;
  Bound bound;
  Heard heard;
  Result (*gone)(Args...);

  // The signal's own arguments, then this handler as its user data.
  static Result call(Args... args, gpointer data) noexcept {
    const auto& self = *static_cast<const WeakHandler*>(data);
    if (const std::shared_ptr<Owner> owner = self.owner.lock()) {
      return self.hear(owner, args...);
    }
    if (self.gone) {
      return self.gone(args...);
    }
    if constexpr (!std::is_void_v<Result>) {
      return Result{};
    }
  }

  Result hear(const std::shared_ptr<Owner>& owner, Args... args) const {
    constexpr bool shared = std::is_same_v<std::decay_t<First>, std::shared_ptr<Owner>>;
    if constexpr (std::is_same_v<Bound, Unbound>) {
      if constexpr (shared) {
        return heard(owner, args...);
      } else {
        return heard(*owner, args...);
      }
    } else {
      if constexpr (shared) {
        return heard(owner, bound, args...);
      } else {
        return heard(*owner, bound, args...);
      }
    }
  }
};

}  // namespace detail

// Connects a handler that hears the signal while its owner lives: `heard` gets the owner (as
// Owner&, or as the shared pointer when it keeps a weak one of its own), then the signal's
// arguments (the instance first, no user data). Once the owner has gone, `gone` answers in its
// place when there is one; otherwise nothing runs and the signal gets 0 (FALSE, nullptr). Pass
// captureless lambdas with a leading +.
template <typename Owner, typename First, typename Result, typename... Args>
gulong connectWeak(gpointer instance, const char* signal, std::weak_ptr<Owner> owner,
                   Result (*heard)(First, Args...), Result (*gone)(Args...) = nullptr,
                   GConnectFlags flags = GConnectFlags(0)) {
  using Handler = detail::WeakHandler<Owner, detail::Unbound, First, Result, Args...>;
  return connectSignal(instance, signal, &Handler::call,
                       std::make_unique<Handler>(Handler{std::move(owner), {}, heard, gone}),
                       flags);
}

// The same with a value kept beside the weak owner, which `heard` gets after the owner.
template <typename Owner, typename Bound, typename First, typename Result, typename... Args>
gulong connectWeak(gpointer instance, const char* signal, std::weak_ptr<Owner> owner, Bound bound,
                   Result (*heard)(First, const Bound&, Args...), Result (*gone)(Args...) = nullptr,
                   GConnectFlags flags = GConnectFlags(0)) {
  using Handler = detail::WeakHandler<Owner, Bound, First, Result, Args...>;
  return connectSignal(
      instance, signal, &Handler::call,
      std::make_unique<Handler>(Handler{std::move(owner), std::move(bound), heard, gone}), flags);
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
