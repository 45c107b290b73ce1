#pragma once
// application/x-www-form-urlencoded: reading a query into name-value pairs and writing them.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zuvo::url {

using form_pairs = std::vector<std::pair<std::string, std::string>>;

// Splits at "&" (empty pieces are skipped), each piece at its first "=" (no "=": empty value);
// "+" becomes a space, percent escapes are decoded, then invalid UTF-8 becomes U+FFFD. Pairs
// keep their order.
form_pairs parse_form_urlencoded(std::string_view input);

// ASCII letters, digits and * - . _ stay; a space becomes "+"; every other byte "%XX" (upper case).
std::string form_urlencode(std::string_view bytes);

// Each pair as encoded name "=" encoded value, joined by "&".
std::string serialize_form_urlencoded(const form_pairs& pairs);

}  // namespace zuvo::url
