#pragma once
// The minisign key and signature records, every length a named constant.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zuvo::minisign {

inline constexpr std::size_t tag_bytes = 2;
inline constexpr std::size_t key_id_bytes = 8;
inline constexpr std::size_t public_key_bytes = 32;
inline constexpr std::size_t ed25519_signature_bytes = 64;
inline constexpr std::size_t slh_dsa_signature_bytes = 7856;
inline constexpr std::size_t blake2b_512_digest_bytes = 64;

// tag + key id + public key
inline constexpr std::size_t public_key_record_bytes = tag_bytes + key_id_bytes + public_key_bytes;
// tag + key id + signature
inline constexpr std::size_t ed25519_signature_record_bytes = tag_bytes + key_id_bytes + ed25519_signature_bytes;
inline constexpr std::size_t slh_dsa_signature_record_bytes = tag_bytes + key_id_bytes + slh_dsa_signature_bytes;

inline constexpr std::string_view trusted_comment_prefix = "trusted comment: ";

// The two families a key or a signature belongs to; a key only verifies signatures of its own.
enum class key_kind { ed25519, slh_dsa };

enum class signature_algorithm {
    ed25519_plain,      // tag "Ed": Ed25519 over the data itself
    ed25519_prehashed,  // tag "ED": Ed25519 over the BLAKE2b-512 digest of the data
    slh_dsa,            // tag "SL": SLH-DSA with SHA-2
};

using key_id = std::array<std::uint8_t, key_id_bytes>;

struct public_key {
    key_kind kind = key_kind::ed25519;
    key_id id{};
    std::array<std::uint8_t, public_key_bytes> key{};
};

struct signature {
    signature_algorithm algorithm = signature_algorithm::ed25519_prehashed;
    key_id id{};
    std::vector<std::uint8_t> signature_bytes;  // 64 or 7,856 bytes, after the algorithm
    std::string trusted_comment;                // the text after "trusted comment: "
    std::array<std::uint8_t, ed25519_signature_bytes> global_signature{};  // Ed25519 kinds only
};

inline key_kind kind_of(signature_algorithm algorithm) {
    return algorithm == signature_algorithm::slh_dsa ? key_kind::slh_dsa : key_kind::ed25519;
}

// The error texts every reader and the verifier share.
inline constexpr const char* invalid_encoding_message = "Invalid encoding in minisign data";
inline constexpr const char* unsupported_algorithm_message =
    "This signature algorithm is not supported by this implementation";
inline constexpr const char* unexpected_algorithm_message = "Unexpected signature algorithm";
inline constexpr const char* different_key_message =
    "The signature was created with a different key than the one provided";
inline constexpr const char* verification_failed_message = "The signature verification failed";

}  // namespace zuvo::minisign
