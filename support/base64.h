#pragma once
// Base64 with the standard alphabet of RFC 4648, padded. Decoding is strict: only alphabet
// characters, a length that is a multiple of four, '=' only as final padding, and no stray bits
// in the last symbol, so every text has one decoding and every decoding one text.
#include <string>
#include <string_view>

#include "support/result.h"

namespace zuvo::base64 {

std::string encode(std::string_view bytes);

result<std::string> decode(std::string_view text);

}  // namespace zuvo::base64
