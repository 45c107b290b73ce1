#pragma once
// UTF-8 checks and repairs, and JSON string literals.
#include <string>
#include <string_view>

namespace zuvo::text {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Appends the UTF-8 form of one code point (at most U+10FFFF, not a surrogate).
void append_utf8(std::string& out, char32_t code_point);

// Decodes as the WHATWG Encoding standard's UTF-8 decoder does: every maximal invalid subpart
// becomes one U+FFFD; well-formed sequences are kept as they are.
std::string to_valid_utf8(std::string_view bytes);

// The value as a JSON string literal: quotes around it, '"' and '\' escaped, the control
// characters with short escapes written so (\b \t \n \f \r), the others as \u00xx in lower-case
// hex; everything else, '/' and non-ASCII included, unchanged.
std::string json_string_literal(std::string_view value);

}  // namespace zuvo::text
