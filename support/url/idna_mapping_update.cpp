#include "support/url/idna_mapping_update.h"

#include "support/text/utf8.h"

#include <cstdint>

namespace zuvo::url {
namespace {

// A range of code points and what the revised table does with it: drop them (target 0), or map
// each to target + (code point - first).
struct revised_range {
    char32_t first;
    char32_t last;
    char32_t target;
};

constexpr revised_range revised_ranges[] = {
    {0x04C0, 0x04C0, 0x04CF},     // CYRILLIC LETTER PALOCHKA
    {0x10A0, 0x10C5, 0x2D00},     // GEORGIAN CAPITAL LETTERS AN..HOE
    {0x115F, 0x1160, 0},          // HANGUL CHOSEONG / JUNGSEONG FILLER
    {0x17B4, 0x17B5, 0},          // KHMER VOWEL INHERENT AQ, AA
    {0x180E, 0x180E, 0},          // MONGOLIAN VOWEL SEPARATOR
    {0x1E9E, 0x1E9E, 0x00DF},     // LATIN CAPITAL LETTER SHARP S
    {0x2061, 0x2063, 0},          // FUNCTION APPLICATION .. INVISIBLE SEPARATOR
    {0x206A, 0x206F, 0},          // deprecated format characters
    {0x2132, 0x2132, 0x214E},     // TURNED CAPITAL F
    {0x2183, 0x2183, 0x2184},     // ROMAN NUMERAL REVERSED ONE HUNDRED
    {0x3164, 0x3164, 0},          // HANGUL FILLER
    {0xFFA0, 0xFFA0, 0},          // HALFWIDTH HANGUL FILLER
    {0x1D173, 0x1D17A, 0},        // MUSICAL SYMBOL BEGIN BEAM .. END PHRASE
    {0x2F868, 0x2F868, 0x36FC},   // CJK COMPATIBILITY IDEOGRAPH-2F868
    {0x2F874, 0x2F874, 0x5F53},   // CJK COMPATIBILITY IDEOGRAPH-2F874
    {0x2F91F, 0x2F91F, 0x243AB},  // CJK COMPATIBILITY IDEOGRAPH-2F91F
    {0x2F95F, 0x2F95F, 0x7AEE},   // CJK COMPATIBILITY IDEOGRAPH-2F95F
    {0x2F9BF, 0x2F9BF, 0x45D7},   // CJK COMPATIBILITY IDEOGRAPH-2F9BF
};

const revised_range* find_revised(char32_t code_point) noexcept {
    for (const revised_range& range : revised_ranges) {
        if (code_point >= range.first && code_point <= range.last) return &range;
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> apply_idna_mapping_update(std::string_view domain) {
    std::optional<std::string> out;
    for (std::size_t at = 0; at < domain.size();) {
        const std::size_t start = at;
        const auto lead = static_cast<unsigned char>(domain[at]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
        for (int i = 1; i < length && at + i < domain.size(); ++i) {
            code_point = (code_point << 6) | (static_cast<unsigned char>(domain[at + i]) & 0x3F);
        }
        at += static_cast<std::size_t>(length);
        const revised_range* revised = length == 1 ? nullptr : find_revised(code_point);
        if (revised == nullptr) {
            if (out) out->append(domain.substr(start, at - start));
            continue;
        }
        if (!out) out.emplace(domain.substr(0, start));
        if (revised->target != 0) text::append_utf8(*out, revised->target + (code_point - revised->first));
    }
    return out;
}

}  // namespace zuvo::url
