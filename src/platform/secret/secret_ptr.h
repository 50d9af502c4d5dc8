/*
 * Teaches the GLib owning pointers how to release a SecretValue and a GSource.
 */
#pragma once

#include <libsecret/secret.h>

#include "platform/glib/glib_ptr.h"

namespace quendrix::platform::glib {

template <>
struct GDeleter<SecretValue> {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
template <>
struct GDeleter<GSource> {
  void operator()(GSource* source) const {
    // A context holds its own reference to an attached source, so unref alone would leave it
    // firing.
    g_source_destroy(source);
    g_source_unref(source);
  }
};

}  // namespace quendrix::platform::glib
