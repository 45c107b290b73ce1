#pragma once
// The URL percent-encode sets, percent-encoding of bytes and percent-decoding.
#include <cstdint>
#include <string>
#include <string_view>

namespace zuvo::url {

// Each set contains the one before it in this list, plus a few more code points; every set holds
// the C0 controls and everything above U+007E, so a non-ASCII code point is always encoded, byte
// by byte, as its UTF-8 sequence.
enum class encode_set : std::uint8_t {
    c0_control,
    fragment,       // c0_control + space " < > `
    query,          // c0_control + space " # < >
    special_query,  // query + '
    path,           // query + ? ^ ` { }
    userinfo,       // path + / : ; = @ [ \ ] |
    component,      // userinfo + $ % & + ,
    form,           // component + ! ' ( ) ~   (application/x-www-form-urlencoded)
};

bool in_encode_set(unsigned char byte, encode_set set) noexcept;

// Appends `bytes` to `out`, each byte in `set` as "%" and two upper-case hex digits.
void percent_encode_append(std::string& out, std::string_view bytes, encode_set set);
void percent_encode_append(std::string& out, unsigned char byte, encode_set set);
std::string percent_encode(std::string_view bytes, encode_set set);

// Every "%" followed by two hex digits becomes that byte; anything else is kept as it is.
std::string percent_decode(std::string_view text);

constexpr bool is_ascii_hex_digit(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr int hex_value(char c) noexcept {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

}  // namespace zuvo::url
