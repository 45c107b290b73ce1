#include "support/url/percent_encode.h"

#include <array>

namespace zuvo::url {
namespace {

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

constexpr std::array<std::uint8_t, 256> set_table = build_set_table();

constexpr char upper_hex[] = "0123456789ABCDEF";

}  // namespace

bool in_encode_set(unsigned char byte, encode_set set) noexcept {
    return (set_table[byte] >> static_cast<int>(set)) & 1u;
}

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
        if (text[at] == '%' && at + 2 < text.size() && is_ascii_hex_digit(text[at + 1]) && is_ascii_hex_digit(text[at + 2])) {
            out.push_back(static_cast<char>(hex_value(text[at + 1]) * 16 + hex_value(text[at + 2])));
            at += 2;
        } else {
            out.push_back(text[at]);
        }
    }
    return out;
}

}  // namespace zuvo::url
