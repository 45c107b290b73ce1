// Test helper: sends one hand-over frame to a running copy, as a second start would, but with
// any kind and any payload bytes.
//
//   zuvo-hand-over-sender SOCKET KIND PAYLOAD
//
// PAYLOAD takes C-style escapes so exact bytes can be given on a command line: \0 (a zero
// byte), \xNN (two hexadecimal digits), \\ (a backslash); a PAYLOAD of "-" takes the bytes of
// standard input as they are, for payloads longer than a command line holds. Exits 0 once the
// running copy has answered, 1 otherwise with the reason on standard error.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "framework/posix/hand_over_channel.h"
#include "support/url/percent_encode.h"

namespace {

std::optional<std::string> unescape(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes.push_back(text[i]);
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '0': bytes.push_back('\0'); break;
            case '\\': bytes.push_back('\\'); break;
            case 'x': {
                if (i + 2 >= text.size()) return std::nullopt;
                if (!zuvo::url::is_ascii_hex_digit(text[i + 1]) || !zuvo::url::is_ascii_hex_digit(text[i + 2]))
                    return std::nullopt;
                bytes.push_back(static_cast<char>(zuvo::url::hex_value(text[i + 1]) * 16 + zuvo::url::hex_value(text[i + 2])));
                i += 2;
                break;
            }
            default: return std::nullopt;
        }
    }
    return bytes;
}

std::optional<std::uint32_t> parse_kind(std::string_view text) {
    std::uint32_t kind = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), kind);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return kind;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SOCKET KIND PAYLOAD\n", argv[0]);
        return 1;
    }
    const auto kind = parse_kind(argv[2]);
    if (!kind) {
        std::fprintf(stderr, "KIND must be an unsigned 32-bit number: %s\n", argv[2]);
        return 1;
    }
    auto payload = std::string_view(argv[3]) == "-"
                       ? std::optional<std::string>(std::string(std::istreambuf_iterator<char>(std::cin), {}))
                       : unescape(argv[3]);
    if (!payload) {
        std::fprintf(stderr, "PAYLOAD has a bad escape (use \\0, \\xNN or \\\\): %s\n", argv[3]);
        return 1;
    }
    const auto sent = zuvo::fw::posix::send_hand_over(argv[1], {*kind, std::move(*payload)});
    if (!sent) {
        std::fprintf(stderr, "%s\n", sent.message().c_str());
        return 1;
    }
    return 0;
}
