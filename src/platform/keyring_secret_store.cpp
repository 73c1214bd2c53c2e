/*
 * Keeps secrets in the desktop keyring through libsecret's blocking calls. Storing, looking up and
 * clearing share one schema and find an item by its single "key" attribute, so the name must match
 * the one used when storing. Errors are freed here and reach the caller only as false or empty
 * text.
 */
#include "platform/keyring_secret_store.h"

#include <libsecret/secret.h>

#include <string>

namespace orvex::platform {
namespace {

const SecretSchema* Schema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.orvex.Settings";
        s.flags = SECRET_SCHEMA_NONE;
        // The value-initialised entry after this one has a null name, which ends the attribute
        // list.
        s.attributes[0] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

}  // namespace

bool KeyringSecretStore::Store(std::string_view name, std::string_view secret) {
    std::string key(name);
    std::string value(secret);
    std::string label = "Orvex " + key;
    GError* error = nullptr;
    // The final nullptr ends the variadic attribute list; libsecret reads name and value pairs
    // until it meets one.
    gboolean stored = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT,
                                                 label.c_str(), value.c_str(), nullptr, &error,
                                                 "key", key.c_str(), nullptr);
    if (error) g_error_free(error);
    return stored && !error;
}

std::string KeyringSecretStore::Lookup(std::string_view name) {
    std::string key(name);
    GError* error = nullptr;
    gchar* found =
        secret_password_lookup_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
    if (error) g_error_free(error);
    if (!found) return {};
    std::string value(found);
    secret_password_free(found);
    return value;
}

void KeyringSecretStore::Clear(std::string_view name) {
    std::string key(name);
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
    if (error) g_error_free(error);
}

}  // namespace orvex::platform
