/*
 * Keeps secrets in the desktop's store through libsecret's blocking calls, with the id as the one
 * attribute that finds an item. The handlers share one schema, and a GError they receive goes to
 * storeFailure, which frees it and builds the answer.
 */
#include "commands/secret_commands.h"

#include <libsecret/secret.h>

#include <memory>

namespace korvane {
namespace {

// Static because libsecret is handed a pointer to it. The entry with a null name ends the
// attribute list.
const SecretSchema* korvaneSchema() {
  static const SecretSchema schema = {
      "com.korvane.Secret",
      SECRET_SCHEMA_NONE,
      {{"id", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// Takes ownership of the error. It may be null, in which case a fixed text stands in for the
// store's message.
Failure storeFailure(GError* raw) {
  ErrorPtr error(raw);
  return Failure{std::string("no secret store: ") + (error ? error->message : "it did not answer")};
}

Outcome lookupSecret(const CommandArguments& args) {
  auto id = args.string("id");
  if (!id) return id.failure();
  GError* error = nullptr;
  // The attributes are passed as name and value pairs, and the last nullptr ends them; without it
  // the call would read past its arguments.
  gchar* found =
      secret_password_lookup_sync(korvaneSchema(), nullptr, &error, "id", id->c_str(), nullptr);
  // A null result means either a failure or no such secret, so the error is tested first and only
  // a real absence answers null.
  if (error) return storeFailure(error);
  if (!found) return Json(nullptr);
  Json secret = std::string(found);
  // Wiped before it is freed, so no copy lingers in freed memory.
  secret_password_free(found);
  return secret;
}

Outcome storeSecret(const CommandArguments& args) {
  auto id = args.string("id");
  if (!id) return id.failure();
  auto value = args.string("value");
  if (!value) return value.failure();
  std::string label = "Korvane: " + *id;
  GError* error = nullptr;
  // The label is what keyring programs display; the id attribute does the matching, so storing
  // under a known id replaces the old value.
  bool stored = secret_password_store_sync(korvaneSchema(), SECRET_COLLECTION_DEFAULT,
                                           label.c_str(), value->c_str(), nullptr, &error, "id",
                                           id->c_str(), nullptr);
  if (!stored) return storeFailure(error);
  return Json(nullptr);
}

Outcome clearSecret(const CommandArguments& args) {
  auto id = args.string("id");
  if (!id) return id.failure();
  GError* error = nullptr;
  // The returned boolean is false also when nothing matched, so only the error counts and clearing
  // an unknown id answers null.
  secret_password_clear_sync(korvaneSchema(), nullptr, &error, "id", id->c_str(), nullptr);
  if (error) return storeFailure(error);
  return Json(nullptr);
}

}  // namespace

void registerSecretCommands(CommandTable& table, WorkQueue& secretWork) {
  table.addQueued("lookup_secret", lookupSecret, secretWork);
  table.addQueued("store_secret", storeSecret, secretWork);
  table.addQueued("clear_secret", clearSecret, secretWork);
}

}  // namespace korvane
