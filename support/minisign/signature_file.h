#pragma once
// Reading a minisign signature: the Base64 of the signature file's four lines (untrusted
// comment, signature record, trusted comment, global signature).
#include <string_view>

#include "support/minisign/formats.h"
#include "support/result.h"

namespace zuvo::minisign {

// `encoded_file`: the whole signature file's text, Base64-encoded (as release manifests carry it).
result<signature> parse_signature(std::string_view encoded_file);

// `file_text`: the signature file's text itself.
result<signature> parse_signature_file(std::string_view file_text);

}  // namespace zuvo::minisign
