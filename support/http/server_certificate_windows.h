#pragma once
// Judging a server's certificate where WinHTTP was told not to: the loopback test certificate,
// compared byte for byte, and Windows' own chain verification.
#include <windows.h>
#include <wincrypt.h>

#include <optional>
#include <string>
#include <vector>

namespace zuvo::http {

// A PEM certificate's DER bytes; nothing when the text holds none.
std::optional<std::vector<BYTE>> pem_to_der(const std::string& pem);

// Windows' own chain verification for a server certificate and host name.
bool system_trusts(PCCERT_CONTEXT certificate, const std::string& host);

// The test certificate itself, or one the system trusts for the host.
bool is_trusted_server_certificate(PCCERT_CONTEXT certificate, const std::vector<BYTE>& trusted_der, const std::string& host);

}  // namespace zuvo::http
