#pragma once

#include <libsecret/secret.h>

#include "platform/glib/glib_ptr.h"

namespace quendrix::platform::glib {

template <>
struct GDeleter<SecretValue> {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};

}  // namespace quendrix::platform::glib
