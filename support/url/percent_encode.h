#pragma once
// The URL percent-encode sets, percent-encoding of bytes and percent-decoding.
#include <array>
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

namespace detail {
// One bit per set for every byte: bit n is set when the byte belongs to encode_set n. Built once
// at compile time so that a membership test is a single load.
constexpr std::array<std::uint8_t, 256> build_set_table() {
    std::array<std::uint8_t, 256> table{};
    auto add_from = [&table](encode_set first, std::string_view members) {
        for (char member : members) {
            for (int set = static_cast<int>(first); set <= static_cast<int>(encode_set::form); ++set) {
                table[static_cast<unsigned char>(member)] |= static_cast<std::uint8_t>(1u << set);
            }
        }
    };
    for (int byte = 0; byte < 256; ++byte) {
        if (byte < 0x20 || byte > 0x7E) table[byte] = 0xFF;
    }
    // The fragment and query sets are siblings, not nested: the fragment set's own members first.
    for (char member : std::string_view(" \"<>`")) {
        table[static_cast<unsigned char>(member)] |= 1u << static_cast<int>(encode_set::fragment);
    }
    add_from(encode_set::query, " \"#<>");
    add_from(encode_set::path, "?^`{}");
    add_from(encode_set::userinfo, "/:;=@[\\]|");
    add_from(encode_set::component, "$%&+,");
    add_from(encode_set::form, "!'()~");
    // ' is in special_query and in the form set, not in path, userinfo or component: set its
    // special_query bit by hand (the form bit was set above).
    table[static_cast<unsigned char>('\'')] |= 1u << static_cast<int>(encode_set::special_query);
    return table;
}

inline constexpr std::array<std::uint8_t, 256> set_table = build_set_table();
}  // namespace detail

inline bool in_encode_set(unsigned char byte, encode_set set) noexcept {
    return (detail::set_table[byte] >> static_cast<int>(set)) & 1u;
}

// Appends `bytes` to `out`, each byte in `set` as "%" and two upper-case hex digits.
void percent_encode_append(std::string& out, std::string_view bytes, encode_set set);
void percent_encode_append(std::string& out, unsigned char byte, encode_set set);
std::string percent_encode(std::string_view bytes, encode_set set);

// Every "%" followed by two hex digits becomes that byte; anything else is kept as it is.
std::string percent_decode(std::string_view text);

constexpr bool is_ascii_hex_digit(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr int hex_value(char c) noexcept { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

}  // namespace zuvo::url
