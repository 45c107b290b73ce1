#pragma once
// Reading a minisign public key: the Base64 of the key file's text, whose first line (the
// untrusted comment) is ignored and whose second line is the Base64 of tag, key id and key.
#include <string_view>

#include "support/minisign/formats.h"
#include "support/result.h"

namespace zuvo::minisign {

// `encoded_file`: the whole key file's text, Base64-encoded (as the update settings carry it).
result<public_key> parse_public_key(std::string_view encoded_file);

// `file_text`: the key file's text itself.
result<public_key> parse_public_key_file(std::string_view file_text);

}  // namespace zuvo::minisign
