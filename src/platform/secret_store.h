#pragma once
// Secrets the user asks the program to remember (the sign-in password) are
// kept by the desktop keyring, never in the settings file.

#include <map>
#include <string>
#include <string_view>

namespace orvex::platform {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // False when no keyring is reachable; the secret is then not kept.
    virtual bool Store(std::string_view name, std::string_view secret) = 0;
    // Empty text when nothing is kept under `name` or no keyring is reachable.
    virtual std::string Lookup(std::string_view name) = 0;
    virtual void Clear(std::string_view name) = 0;
};

// Keeps secrets for the life of the object; for tests.
class MemorySecretStore final : public SecretStore {
public:
    bool Store(std::string_view name, std::string_view secret) override {
        secrets_[std::string(name)] = std::string(secret);
        return true;
    }
    std::string Lookup(std::string_view name) override {
        auto it = secrets_.find(std::string(name));
        return it == secrets_.end() ? std::string() : it->second;
    }
    void Clear(std::string_view name) override { secrets_.erase(std::string(name)); }

private:
    std::map<std::string, std::string> secrets_;
};

}  // namespace orvex::platform
