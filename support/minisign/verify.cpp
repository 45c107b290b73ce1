/*
 * Decides whether data matches an already parsed signature under a given key. Cheap comparisons of
 * kind and key id come first, then two Ed25519 checks with the same key, one over the data and one
 * over the signature joined to its comment. Success is returned only after both pass.
 */
#include "support/minisign/verify.h"

#include <sodium.h>

#include <vector>

namespace zuvo::minisign {
namespace {

// libsodium reports a valid signature as 0, which becomes true here.
bool ed25519_verify(const std::uint8_t* signature_bytes, const std::uint8_t* message, std::size_t message_bytes,
                    const std::uint8_t* key) {
    return crypto_sign_verify_detached(signature_bytes, message, message_bytes, key) == 0;
}

}  // namespace

result<void> verify(const public_key& key, const signature& sig, std::string_view data) {
    if (key.kind != kind_of(sig.algorithm)) return fail(unexpected_algorithm_message);
    // Checked before any arithmetic: a signature from another key needs no further work.
    if (key.id != sig.id) return fail(different_key_message);
    // No hash-based verifier is built in; such keys and signatures are read but never accepted.
    if (key.kind == key_kind::slh_dsa) return fail(unsupported_algorithm_message);

    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure and repeated calls are fine.
    if (sodium_init() < 0) return fail("the cryptography library could not be initialised");
    // The libsodium call takes no signature length and reads 64 bytes, so the vector's size must
    // be settled first.
    if (sig.signature_bytes.size() != ed25519_signature_bytes) return fail(invalid_encoding_message);

    const auto* data_bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    bool data_verified = false;
    if (sig.algorithm == signature_algorithm::ed25519_prehashed) {
        std::uint8_t digest[blake2b_512_digest_bytes];
        // A null key of length 0 selects plain, unkeyed BLAKE2b; the 64-byte buffer sets the
        // digest length.
        crypto_generichash(digest, sizeof digest, data_bytes, data.size(), nullptr, 0);
        data_verified = ed25519_verify(sig.signature_bytes.data(), digest, sizeof digest, key.key.data());
    } else {
        data_verified = ed25519_verify(sig.signature_bytes.data(), data_bytes, data.size(), key.key.data());
    }
    if (!data_verified) return fail(verification_failed_message);

    // The signed message is the raw signature bytes followed directly by the comment text without
    // its prefix, so an altered comment fails even when the data is intact.
    std::vector<std::uint8_t> global_message(sig.signature_bytes.begin(), sig.signature_bytes.end());
    global_message.insert(global_message.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
    if (!ed25519_verify(sig.global_signature.data(), global_message.data(), global_message.size(), key.key.data())) {
        return fail(verification_failed_message);
    }
    return {};
}

}  // namespace zuvo::minisign
