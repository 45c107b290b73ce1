/*
 * Builds a signature value from a signature file's text, given either Base64-encoded or plain. The
 * record's tag is read first because it decides both the record's exact length and whether a
 * fourth line is needed. Only layout is checked here; the signatures themselves are not verified.
 */
#include "support/minisign/signature_file.h"

#include <algorithm>

#include "support/base64.h"
#include "support/minisign/text_lines.h"

namespace zuvo::minisign {

result<signature> parse_signature(std::string_view encoded_file) {
    auto file_text = decode_file_text(encoded_file, "signature");
    if (!file_text) return file_text.failure();
    return parse_signature_file(*file_text);
}

result<signature> parse_signature_file(std::string_view file_text) {
    const auto lines = split_lines(file_text);
    // Three lines are enough for SLH-DSA; the Ed25519 kinds are held to a fourth further down.
    if (lines.size() < 3) return fail(invalid_encoding_message);

    // Line 2: the record. The tag decides the length it must have.
    auto record = base64::decode(lines[1]);
    // Only the tag must be present at this point, as the full length is unknown until it is read.
    if (!record || record->size() < tag_bytes) return fail(invalid_encoding_message);
    signature sig;
    const std::string_view tag = std::string_view(*record).substr(0, tag_bytes);
    std::size_t expected_bytes = 0;
    if (tag == "Ed") {
        sig.algorithm = signature_algorithm::ed25519_plain;
        expected_bytes = ed25519_signature_record_bytes;
    } else if (tag == "ED") {
        sig.algorithm = signature_algorithm::ed25519_prehashed;
        expected_bytes = ed25519_signature_record_bytes;
    } else if (tag == "SL") {
        sig.algorithm = signature_algorithm::slh_dsa;
        expected_bytes = slh_dsa_signature_record_bytes;
    } else {
        return fail(unsupported_algorithm_message);
    }
    // Ed25519 records are 2 + 8 + 64 = 74 bytes and SLH-DSA ones 2 + 8 + 7856 = 7866. The copies
    // below rely on this check for their bounds.
    if (record->size() != expected_bytes) return fail(invalid_encoding_message);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(record->data());
    std::copy_n(bytes + tag_bytes, key_id_bytes, sig.id.begin());
    sig.signature_bytes.assign(bytes + tag_bytes + key_id_bytes, bytes + record->size());

    // Line 3: the trusted comment.
    if (!lines[2].starts_with(trusted_comment_prefix)) return fail(invalid_encoding_message);
    // Copied into a string of its own, because the line is only a view into file_text.
    sig.trusted_comment = std::string(lines[2].substr(trusted_comment_prefix.size()));

    // Line 4: the global signature, for the Ed25519 kinds.
    if (kind_of(sig.algorithm) == key_kind::ed25519) {
        if (lines.size() < 4) return fail(invalid_encoding_message);
        auto global = base64::decode(lines[3]);
        if (!global || global->size() != ed25519_signature_bytes) return fail(invalid_encoding_message);
        // For SLH-DSA this copy is skipped, so global_signature stays all zero and a fourth line
        // is ignored.
        std::copy_n(reinterpret_cast<const std::uint8_t*>(global->data()), ed25519_signature_bytes,
                    sig.global_signature.begin());
    }
    return sig;
}

}  // namespace zuvo::minisign
