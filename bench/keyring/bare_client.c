/* keyring_bare_client MODE COUNT
 *
 * A bare libsecret client: one SecretService with one session, and libsecret's own calls, for
 * the store's figures to stand next to. Prints one figure line.
 *   requests N  N requests in turn: store a value, then look it up        -> ms per request
 *   migrate N   N items added, then each deleted                          -> ms per item
 *   seed N      N old items of schema org.freedesktop.Secret.Generic, for the store's migration
 */
#include <libsecret/secret.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* SECRET_SCHEMA_NONE makes libsecret match the schema name along with the attributes, so lookups
   and deletes through this schema pass over items stored under old_schema. */
static const SecretSchema key_schema = {
    .name = "app.quendrix.Key",
    .flags = SECRET_SCHEMA_NONE,
    .attributes = {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                   {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}}};

static const SecretSchema old_schema = {
    .name = "org.freedesktop.Secret.Generic",
    .flags = SECRET_SCHEMA_NONE,
    .attributes = {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                   {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}}};

/* Milliseconds from a clock that wall-time changes don't move; only the difference of two readings
   means anything. 2 s and 500,000,000 ns give 2500.0. */
static double now_ms(void) {
  struct timespec time;
  clock_gettime(CLOCK_MONOTONIC, &time);
  return (double)time.tv_sec * 1e3 + (double)time.tv_nsec / 1e6;
}

/* The table frees its keys and values with g_free, so even the literals must be copied in. The
   caller owns the table and unrefs it. */
static GHashTable* attributes(const char* account) {
  GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  g_hash_table_insert(table, g_strdup("service"), g_strdup("quendrix.app"));
  g_hash_table_insert(table, g_strdup("account"), g_strdup(account));
  return table;
}

/* Storing again with the same schema and attributes replaces the item, so repeated calls for one
   account keep a single item. Errors are reduced to a FALSE result. */
static gboolean store(SecretService* service, const SecretSchema* schema, const char* account,
                      const char* text) {
  GHashTable* table = attributes(account);
  SecretValue* value = secret_value_new(text, -1, "text/plain");
  gboolean stored = secret_service_store_sync(service, schema, table, SECRET_COLLECTION_DEFAULT,
                                              "Quendrix key", value, NULL, NULL);
  secret_value_unref(value);
  g_hash_table_unref(table);
  return stored;
}

int main(int argc, char** argv) {
  if (argc != 3)
    return 2;
  const char* mode = argv[1];
  const long count = strtol(argv[2], NULL, 10);
  /* The session is opened here, before any mode reads the clock, so its cost stays out of the
     figures. */
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, NULL, NULL);
  if (!service || count <= 0)
    return 1;
  long failures = 0;
  char account[64];
  char text[64];

  if (strcmp(mode, "requests") == 0) {
    /* Creates the item before timing starts, so the timed stores replace an existing one. */
    store(service, &key_schema, "bench", "secret 0");
    const double start = now_ms();
    for (long i = 0; i < count; ++i) {
      /* Even turns store and odd ones look up: a count of 5 makes 3 stores and 2 lookups. */
      if (i % 2 == 0) {
        snprintf(text, sizeof text, "secret %ld", i);
        failures += !store(service, &key_schema, "bench", text);
      } else {
        GHashTable* table = attributes("bench");
        SecretValue* value = secret_service_lookup_sync(service, &key_schema, table, NULL, NULL);
        /* NULL stands for both a failed call and no match; the text found is not compared. */
        failures += value == NULL;
        if (value)
          secret_value_unref(value);
        g_hash_table_unref(table);
      }
    }
    printf("requests %ld %.3f %ld\n", count, (now_ms() - start) / (double)count, failures);
  } else if (strcmp(mode, "migrate") == 0) {
    const double start = now_ms();
    for (long i = 0; i < count; ++i) {
      snprintf(account, sizeof account, "bare-%ld", i);
      failures += !store(service, &key_schema, account, "an old value");
      GHashTable* table = attributes(account);
      /* The result is FALSE also when nothing was removed, so an item that was not found counts as
         a failure. */
      failures += !secret_service_clear_sync(service, &key_schema, table, NULL, NULL);
      g_hash_table_unref(table);
    }
    printf("migrate %ld %.3f %ld\n", count, (now_ms() - start) / (double)count, failures);
  } else if (strcmp(mode, "seed") == 0) {
    for (long i = 0; i < count; ++i) {
      /* Each account is distinct, or the stores would replace one another: a count of 3 leaves
         old-0, old-1 and old-2. */
      snprintf(account, sizeof account, "old-%ld", i);
      snprintf(text, sizeof text, "old value %ld", i);
      failures += !store(service, &old_schema, account, text);
    }
    /* Nothing is timed here; the constant 0 keeps the line at the four fields its reader parses. */
    printf("seed %ld 0 %ld\n", count, failures);
  } else {
    return 2;
  }
  g_object_unref(service);
  /* A single failure makes the exit status 1, and keyring_bench then discards the whole figure,
     though the line was printed. */
  return failures == 0 ? 0 : 1;
}
