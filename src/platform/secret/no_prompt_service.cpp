/*
 * Registers a SecretService subclass whose three prompt overrides end each prompt in
 * SECRET_ERROR_IS_LOCKED, without a call to the provider.
 */
#include "platform/secret/no_prompt_service.h"

namespace quendrix::platform::secret {
namespace {

constexpr const char* kRefused = "the keyring asked for a prompt, which is never shown";

GVariant* promptSync(SecretService*, SecretPrompt*, GCancellable*, const GVariantType*,
                     GError** error) {
  g_set_error_literal(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED, kRefused);
  return nullptr;
}

void promptAsync(SecretService* self, SecretPrompt*, const GVariantType*, GCancellable* cancellable,
                 GAsyncReadyCallback callback, gpointer userData) {
  GTask* task = g_task_new(self, cancellable, callback, userData);
  // The task was created just above, so GLib defers the callback to a later iteration of the main
  // context: it never runs inside this function.
  g_task_return_new_error(task, SECRET_ERROR, SECRET_ERROR_IS_LOCKED, "%s", kRefused);
  // The pending return holds its own reference to the task.
  g_object_unref(task);
}

// A task from promptAsync carries only an error, so this returns null and hands that error over.
GVariant* promptFinish(SecretService*, GAsyncResult* result, GError** error) {
  return static_cast<GVariant*>(g_task_propagate_pointer(G_TASK(result), error));
}

void classInit(gpointer klass, gpointer) {
  auto* serviceClass = static_cast<SecretServiceClass*>(klass);
  serviceClass->prompt_sync = promptSync;
  serviceClass->prompt_async = promptAsync;
  serviceClass->prompt_finish = promptFinish;
}

}  // namespace

GType noPromptServiceType() {
  // A type name can be registered once per process; the static ensures that, even for concurrent
  // first calls.
  static const GType type = g_type_register_static_simple(
      SECRET_TYPE_SERVICE, "QuendrixNoPromptService", sizeof(SecretServiceClass), classInit,
      sizeof(SecretService), nullptr, GTypeFlags(0));
  return type;
}

}  // namespace quendrix::platform::secret
