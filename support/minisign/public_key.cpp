/*
 * Turns a public key's text into a public_key through two layers of Base64. parse_public_key
 * undoes the outer one and passes the text to parse_public_key_file, which decodes the second line
 * and cuts it at fixed offsets. Plain file text can go straight to the second function.
 */
#include "support/minisign/public_key.h"

#include <algorithm>

#include "support/base64.h"
#include "support/minisign/text_lines.h"

namespace zuvo::minisign {

result<public_key> parse_public_key(std::string_view encoded_file) {
    auto file_text = decode_file_text(encoded_file, "public key");
    if (!file_text) return file_text.failure();
    return parse_public_key_file(*file_text);
}

result<public_key> parse_public_key_file(std::string_view file_text) {
    const auto lines = split_lines(file_text);
    if (lines.size() < 2) return fail(invalid_encoding_message);
    auto record = base64::decode(lines[1]);
    // The exact length, 2 + 8 + 32 = 42 bytes, is settled before any slicing, so both copies below
    // stay inside the record.
    if (!record || record->size() != public_key_record_bytes) return fail(invalid_encoding_message);

    public_key key;
    const std::string_view tag = std::string_view(*record).substr(0, tag_bytes);
    if (tag == "Ed" || tag == "ED") {
        key.kind = key_kind::ed25519;
    } else if (tag == "SL") {
        key.kind = key_kind::slh_dsa;
    } else {
        return fail(unsupported_algorithm_message);
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(record->data());
    std::copy_n(bytes + tag_bytes, key_id_bytes, key.id.begin());
    std::copy_n(bytes + tag_bytes + key_id_bytes, public_key_bytes, key.key.begin());
    return key;
}

}  // namespace zuvo::minisign
