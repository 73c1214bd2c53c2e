#pragma once
// The desktop keyring through the freedesktop Secret Service (libsecret).

#include "platform/secret_store.h"

namespace orvex::platform {

class KeyringSecretStore final : public SecretStore {
public:
    bool Store(std::string_view name, std::string_view secret) override;
    std::string Lookup(std::string_view name) override;
    void Clear(std::string_view name) override;
};

}  // namespace orvex::platform
