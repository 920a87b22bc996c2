// The server's TLS identity: a self-signed certificate made in the data
// folder on the first start (the private key readable by its owner only)
// and read back on every later one. Clients trust this certificate or its
// fingerprint, the SHA-256 of its DER bytes.
#pragma once

#include <string>

namespace vrkserver {

struct TlsIdentity {
  std::string certificate_pem;
  std::string private_key_pem;
  std::string fingerprint;  // 32 raw bytes
};

// The fingerprint as the server prints it: "AB:CD:...".
std::string FingerprintText(const std::string& fingerprint);

bool LoadOrCreateTlsIdentity(const std::string& folder, TlsIdentity* identity, bool* created, std::string* error);

}  // namespace vrkserver
