/*
 * Checks, repairs and builds UTF-8, and writes JSON string literals. The check and the repair
 * share one scanner that reports either a sequence length or how many bytes to give up, so they
 * agree on what is valid. JSON escaping works byte by byte without looking at sequences, and the
 * code point encoder does not test its argument's range.
 */
#include "support/text/utf8.h"

#include <cstddef>
#include <cstdint>

namespace zuvo::text {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at `at`, or 0 when the bytes there begin an invalid
// one; in that case `invalid_length` is the length of its maximal invalid subpart (at least 1).
std::size_t sequence_length(std::string_view bytes, std::size_t at, std::size_t& invalid_length) {
    const auto lead = static_cast<std::uint8_t>(bytes[at]);
    invalid_length = 1;
    if (lead < 0x80) return 1;

    std::size_t needed = 0;
    std::uint8_t lower = 0x80;
    std::uint8_t upper = 0xBF;
    // 0xC0 and 0xC1 are left out because they could start nothing but overlong forms of ASCII.
    // Stray continuation bytes and 0xF5 upwards also fall through to the invalid case.
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        if (lead == 0xE0) lower = 0xA0;  // no overlong three-byte forms
        if (lead == 0xED) upper = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        if (lead == 0xF0) lower = 0x90;  // no overlong four-byte forms
        if (lead == 0xF4) upper = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }

    for (std::size_t seen = 0; seen < needed; ++seen) {
        const std::size_t next = at + 1 + seen;
        if (next >= bytes.size()) {
            // The bytes accepted so far form one subpart: F0 9F 92 at the end of the text gives 3,
            // hence a single replacement.
            invalid_length = 1 + seen;
            return 0;
        }
        const auto byte = static_cast<std::uint8_t>(bytes[next]);
        if (byte < lower || byte > upper) {
            // The offending byte is not counted, as it may start a sequence itself: for E2 41 this
            // is 1, and the 0x41 is kept as "A".
            invalid_length = 1 + seen;
            return 0;
        }
        // The narrowed range applies to the second byte alone; later bytes take the full
        // continuation range.
        lower = 0x80;
        upper = 0xBF;
    }
    return needed + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    std::size_t invalid_length = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = sequence_length(bytes, at, invalid_length);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t invalid_length = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = sequence_length(bytes, at, invalid_length);
        if (length == 0) {
            out += replacement_character;
            // The scanner reports at least 1 here, so the loop moves on whatever the input.
            at += invalid_length;
        } else {
            out.append(bytes.substr(at, length));
            at += length;
        }
    }
    return out;
}

std::string json_string_literal(std::string_view value) {
    static constexpr char hex_digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(value.size() + 2);
    out += '"';
    for (const char c : value) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += hex_digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
                    out += hex_digits[static_cast<unsigned char>(c) & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        // U+20AC takes this branch: 0xE0 | 0x2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

}  // namespace zuvo::text
