#pragma once
// UTF-16 to UTF-8 and back, for the text that Windows hands over as UTF-16: an unpaired
// surrogate becomes U+FFFD, so the result is always valid text.
#include <string>
#include <string_view>

namespace zuvo::text {

std::string utf16_to_utf8(std::u16string_view units);

// Invalid UTF-8 is repaired first (each maximal invalid subpart becomes U+FFFD).
std::u16string utf8_to_utf16(std::string_view bytes);

}  // namespace zuvo::text
