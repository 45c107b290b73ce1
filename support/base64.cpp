/*
 * Turns bytes into padded Base64 text and back, with one alphabet string behind both directions:
 * encode indexes it, and decode looks symbols up in a reverse table built from it at compile time.
 * Bytes are read as unsigned, since a negative char would spoil the shifts and table indexes.
 */
#include "support/base64.h"

#include <array>
#include <cstdint>

namespace zuvo::base64 {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t not_in_alphabet = 0xFF;

// The marker goes into each slot first because 0 is the real value of 'A' and cannot mean "no
// symbol".
constexpr std::array<std::uint8_t, 256> make_values() {
    std::array<std::uint8_t, 256> values{};
    for (auto& v : values) v = not_in_alphabet;
    for (std::size_t i = 0; i < alphabet.size(); ++i) values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return values;
}
constexpr auto symbol_values = make_values();

}  // namespace

std::string encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        const std::uint32_t group = (static_cast<std::uint8_t>(bytes[at]) << 16) |
                                    (static_cast<std::uint8_t>(bytes[at + 1]) << 8) |
                                    static_cast<std::uint8_t>(bytes[at + 2]);
        out += alphabet[(group >> 18) & 0x3F];
        out += alphabet[(group >> 12) & 0x3F];
        out += alphabet[(group >> 6) & 0x3F];
        out += alphabet[group & 0x3F];
    }
    const std::size_t rest = bytes.size() - at;
    if (rest == 1) {
        // The 8 bits fill two symbols, with four zero bits at the end: 0x4D gives 19 and 16, so
        // "TQ==".
        const std::uint32_t group = static_cast<std::uint8_t>(bytes[at]) << 16;
        out += alphabet[(group >> 18) & 0x3F];
        out += alphabet[(group >> 12) & 0x3F];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t group = (static_cast<std::uint8_t>(bytes[at]) << 16) |
                                    (static_cast<std::uint8_t>(bytes[at + 1]) << 8);
        out += alphabet[(group >> 18) & 0x3F];
        out += alphabet[(group >> 12) & 0x3F];
        out += alphabet[(group >> 6) & 0x3F];
        out += '=';
    }
    return out;
}

result<std::string> decode(std::string_view text) {
    if (text.size() % 4 != 0) return fail("invalid Base64 length " + std::to_string(text.size()));

    std::size_t padding = 0;
    // The length is a multiple of four here, so a text that is not empty has a character before
    // its last.
    if (!text.empty() && text.back() == '=') padding = (text[text.size() - 2] == '=') ? 2 : 1;
    const std::size_t symbols = text.size() - padding;

    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int bit_count = 0;
    for (std::size_t at = 0; at < symbols; ++at) {
        const std::uint8_t value = symbol_values[static_cast<unsigned char>(text[at])];
        // A '=' ahead of the final padding ends up here too, as it is not in the alphabet.
        if (value == not_in_alphabet) {
            return fail("invalid Base64 symbol " + std::to_string(static_cast<unsigned char>(text[at])) +
                        " at offset " + std::to_string(at));
        }
        // Old bits are never cleared; just the lowest bit_count bits still matter, and at most 6
        // are waiting when a symbol comes in.
        bits = (bits << 6) | value;
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            out += static_cast<char>((bits >> bit_count) & 0xFF);
        }
    }
    // The bits left over after the last whole byte must be zero; otherwise two texts would decode
    // to the same bytes.
    if ((bits & ((1u << bit_count) - 1)) != 0) {
        // "TR==" fails here: 'R' is 17, and its low four bits, 0001, are left over.
        return fail("invalid last Base64 symbol at offset " + std::to_string(symbols - 1));
    }
    return out;
}

}  // namespace zuvo::base64
