/*
 * Decides whether a server's certificate is acceptable: either it equals one given certificate or
 * Windows validates it for the host. pem_to_der() prepares the bytes that
 * is_trusted_server_certificate() compares against.
 */
#include "support/http/server_certificate_windows.h"

#include <algorithm>

#include "support/text/utf16.h"

namespace zuvo::http {

std::optional<std::vector<BYTE>> pem_to_der(const std::string& pem) {
    DWORD size = 0;
    if (!::CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
                                nullptr, nullptr) ||
        size == 0) {
        return std::nullopt;
    }
    std::vector<BYTE> der(size);
    if (!::CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size,
                                nullptr, nullptr)) {
        return std::nullopt;
    }
    der.resize(size);
    // Parsed only as a check, so that base64 which decodes to something other than a certificate
    // is refused.
    PCCERT_CONTEXT parsed = ::CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), size);
    if (parsed == nullptr) return std::nullopt;
    ::CertFreeCertificateContext(parsed);
    return der;
}

bool system_trusts(PCCERT_CONTEXT certificate, const std::string& host) {
    CERT_CHAIN_PARA chain_para{};
    chain_para.cbSize = sizeof chain_para;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    // The certificate's own store is passed along so that intermediates kept there can help build
    // the chain.
    if (!::CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore, &chain_para, 0, nullptr, &chain)) {
        return false;
    }
    std::u16string server_name = text::utf8_to_utf16(host);
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    // Points into server_name, which must stay alive and unchanged until the policy call returns.
    ssl.pwszServerName = reinterpret_cast<wchar_t*>(server_name.data());
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    // The return value only says that the check could be carried out; its verdict, host name
    // mismatch included, is in dwError.
    const bool verified = ::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status) &&
                          status.dwError == 0;
    ::CertFreeCertificateChain(chain);
    return verified;
}

bool is_trusted_server_certificate(PCCERT_CONTEXT certificate, const std::vector<BYTE>& trusted_der, const std::string& host) {
    // An identical encoding is enough by itself: chain, host name and expiry are then not
    // examined.
    const bool same = certificate->cbCertEncoded == trusted_der.size() &&
                      std::equal(trusted_der.begin(), trusted_der.end(), certificate->pbCertEncoded);
    return same || system_trusts(certificate, host);
}

}  // namespace zuvo::http
