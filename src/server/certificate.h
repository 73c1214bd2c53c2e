#pragma once
// The server's TLS identity. Without a configured certificate the server
// makes its own self-signed one on first start and keeps it beside the
// database; clients pin it on their first connection.

#include <filesystem>
#include <string>

namespace orvex::server {

// Writes a new EC P-256 key (mode 0600) and a self-signed certificate for
// `host` valid ten years, unless both files exist. Throws std::runtime_error.
void EnsureSelfSignedCertificate(const std::filesystem::path& certFile,
                                 const std::filesystem::path& keyFile, const std::string& host);

}  // namespace orvex::server
