/*
 * Accepts a package only when its signature verifies under the given key and agrees with the
 * version offered. Key and signature are parsed first, then the package bytes are verified, and
 * last the trusted comment is compared with the offered version. The first step that fails ends
 * the check with its own error.
 */
#include "src/update/package_signature.h"

#include "src/update/signed_version.h"
#include "support/minisign/public_key.h"
#include "support/minisign/signature_file.h"
#include "support/minisign/verify.h"

namespace zuvo::update {

result<void> verify_package_signature(std::string_view package_bytes, std::string_view signature_text,
                                      std::string_view public_key_text, std::string_view offered_version,
                                      bool require_signed_version) {
    auto key = minisign::parse_public_key(public_key_text);
    if (!key) return key.failure();
    auto sig = minisign::parse_signature(signature_text);
    if (!sig) return sig.failure();
    if (auto verified = minisign::verify(*key, *sig, package_bytes); !verified) return verified;
    // Only a trusted comment whose global signature verified is read.
    return check_signed_version(sig->trusted_comment, offered_version, require_signed_version);
}

}  // namespace zuvo::update
