/*
 * Converts text between UTF-16 and UTF-8 in one pass each way, with no failure result. Towards
 * UTF-8, surrogate pairs are joined and stray halves replaced. Towards UTF-16, the bytes are
 * repaired first, which lets the decoder here take lengths from lead bytes without checks of its
 * own.
 */
#include "support/text/utf16.h"

#include "support/text/utf8.h"

namespace zuvo::text {

namespace {

constexpr char32_t replacement = 0xFFFD;

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Decodes one well-formed UTF-8 sequence starting at `at` and moves past it.
char32_t next_code_point(std::string_view bytes, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    char32_t value = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int i = 1; i < length; ++i) value = (value << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
    at += static_cast<std::size_t>(length);
    return value;
}

}  // namespace

std::string utf16_to_utf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (is_high_surrogate(unit) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
            // 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            append_utf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            // The next unit is not consumed, so a valid pair right after a stray half is still
            // joined.
            append_utf8(out, replacement);
        } else {
            append_utf8(out, unit);
        }
    }
    return out;
}

std::u16string utf8_to_utf16(std::string_view bytes) {
    const std::string valid = to_valid_utf8(bytes);
    std::u16string out;
    out.reserve(valid.size());
    for (std::size_t at = 0; at < valid.size();) {
        const char32_t code_point = next_code_point(valid, at);
        if (code_point < 0x10000) {
            out.push_back(static_cast<char16_t>(code_point));
        } else {
            // The 20 bits left after subtracting 0x10000 are split ten and ten between the two
            // units.
            out.push_back(static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

}  // namespace zuvo::text
