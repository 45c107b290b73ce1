/*
 * Turns the host part of a URL into its serialised form, choosing among IPv6, opaque host and
 * domain in that order. The bracket test comes first, so IPv6 works for both kinds of URL. A
 * domain goes through decoding and ASCII conversion before the number test, which means an IPv4
 * address is recognised in the converted text, not in the raw input.
 */
#include "support/url/host.h"

#include "support/text/utf8.h"
#include "support/url/idna.h"
#include "support/url/ipv4.h"
#include "support/url/ipv6.h"
#include "support/url/percent_encode.h"

namespace zuvo::url {
namespace {

zuvo::result<std::string> parse_opaque_host(std::string_view input) {
    for (char c : input) {
        if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) {
            return zuvo::fail("host-invalid-code-point");
        }
    }
    return percent_encode(input, encode_set::c0_control);
}

// Lets a plain ASCII host without escapes go straight to ASCII conversion, skipping two string
// copies that would change nothing.
bool needs_decoding(std::string_view input) noexcept {
    for (char c : input) {
        if (c == '%' || static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

}  // namespace

bool is_forbidden_host_code_point(unsigned char c) noexcept {
    switch (c) {
        case 0x00:
        case '\t':
        case '\n':
        case '\r':
        case ' ':
        case '#':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|': return true;
        default: return false;
    }
}

bool is_forbidden_domain_code_point(unsigned char c) noexcept {
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

zuvo::result<std::string> parse_host(std::string_view input, bool is_opaque) {
    // "[...]": an IPv6 address.
    if (!input.empty() && input.front() == '[') {
        if (input.back() != ']' || input.size() < 2) return zuvo::fail("IPv6-unclosed");
        const auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return zuvo::fail("invalid IPv6 address");
        std::string out = "[";
        out += serialize_ipv6(*address);
        out += ']';
        return out;
    }
    if (is_opaque) return parse_opaque_host(input);

    // A domain: percent-decode, read as UTF-8 (invalid bytes become U+FFFD), then to ASCII.
    auto ascii =
        needs_decoding(input) ? domain_to_ascii(text::to_valid_utf8(percent_decode(input))) : domain_to_ascii(input);
    if (!ascii) return ascii;
    if (ends_in_a_number(ascii.value())) {
        const auto address = parse_ipv4(ascii.value());
        if (!address) return zuvo::fail("invalid IPv4 address");
        return serialize_ipv4(*address);
    }
    return ascii;
}

}  // namespace zuvo::url
