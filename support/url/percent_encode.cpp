/*
 * Turns bytes into percent escapes and back, with the header's set table deciding which bytes are
 * escaped. Both append forms extend the caller's string, and percent_encode wraps the string form
 * to build a fresh one. Decoding takes no set, and its result may be arbitrary bytes rather than
 * valid UTF-8.
 */
#include "support/url/percent_encode.h"

#include <array>

namespace zuvo::url {
namespace {

constexpr char upper_hex[] = "0123456789ABCDEF";

}  // namespace

void percent_encode_append(std::string& out, unsigned char byte, encode_set set) {
    if (in_encode_set(byte, set)) {
        const char escape[3] = {'%', upper_hex[byte >> 4], upper_hex[byte & 0xF]};
        out.append(escape, 3);
    } else {
        out.push_back(static_cast<char>(byte));
    }
}

void percent_encode_append(std::string& out, std::string_view bytes, encode_set set) {
    std::size_t run_start = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (!in_encode_set(byte, set)) continue;
        // Copies the unescaped run before this byte in one append. With the query set, "a b"
        // appends "a", then "%20", and the tail "b" after the loop.
        out.append(bytes.substr(run_start, at - run_start));
        const char escape[3] = {'%', upper_hex[byte >> 4], upper_hex[byte & 0xF]};
        out.append(escape, 3);
        run_start = at + 1;
    }
    out.append(bytes.substr(run_start));
}

std::string percent_encode(std::string_view bytes, encode_set set) {
    std::string out;
    out.reserve(bytes.size());
    percent_encode_append(out, bytes, set);
    return out;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 2 < text.size() && is_ascii_hex_digit(text[at + 1]) &&
            is_ascii_hex_digit(text[at + 2])) {
            out.push_back(static_cast<char>(hex_value(text[at + 1]) * 16 + hex_value(text[at + 2])));
            // Skips both digits, so decoded output is not decoded again: "%2541" gives "%41".
            at += 2;
        } else {
            out.push_back(text[at]);
        }
    }
    return out;
}

}  // namespace zuvo::url
