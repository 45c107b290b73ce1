/*
 * Checks proxy URIs strictly and rewrites them with libcurl's scheme names.
 * choice_for_resolver_answer() walks the list in order and choice_for_proxy_uri() judges each
 * entry; a rejected entry yields nothing, so the next one gets its turn.
 */
#include "support/http/proxy_choice.h"

#include <charconv>

#include "support/text/ascii_case.h"

namespace zuvo::http {
namespace {

struct scheme_pair {
    std::string_view resolver;
    std::string_view curl;
};

// The resolver's proxy schemes and libcurl's names for the same protocol.
constexpr scheme_pair proxy_schemes[] = {
    {"http", "http"},       {"https", "https"},     {"socks", "socks5h"}, {"socks5", "socks5h"},
    {"socks5h", "socks5h"}, {"socks4a", "socks4a"}, {"socks4", "socks4"},
};

bool usable_port(std::string_view port) {
    unsigned value = 0;
    const auto* end = port.data() + port.size();
    const auto [ptr, ec] = std::from_chars(port.data(), end, value);
    // Comparing ptr with end refuses trailing text such as "80a", and ec catches numbers too large
    // for unsigned.
    return !port.empty() && ec == std::errc{} && ptr == end && value > 0 && value <= 65535;
}

// host, [v6] or either with ":port", after any user info.
bool usable_host_and_port(std::string_view host_port) {
    if (host_port.starts_with('[')) {
        const auto close = host_port.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        const std::string_view rest = host_port.substr(close + 1);
        return rest.empty() || (rest.starts_with(':') && usable_port(rest.substr(1)));
    }
    // Splitting at the first colon refuses IPv6 without brackets: "::1" has an empty host, and
    // "fe80::1" leaves ":1" as its port.
    const auto colon = host_port.find(':');
    const std::string_view host = host_port.substr(0, colon);
    if (host.empty()) return false;
    return colon == std::string_view::npos || usable_port(host_port.substr(colon + 1));
}

}  // namespace

std::optional<proxy_choice> choice_for_proxy_uri(std::string_view uri) {
    const auto marker = uri.find("://");
    if (marker == std::string_view::npos) return std::nullopt;
    const std::string scheme = text::ascii_lowercase(uri.substr(0, marker));
    std::string_view authority = uri.substr(marker + 3);
    if (scheme == "direct") return proxy_choice{proxy_choice::way::direct, {}};
    // A path of "/" or nothing; anything more is not a proxy address.
    if (const auto slash = authority.find('/'); slash != std::string_view::npos) {
        if (authority.substr(slash) != "/") return std::nullopt;
        authority = authority.substr(0, slash);
    }
    for (const char c : authority) {
        // Without the cast, bytes above 0x7f would be negative where char is signed and would be
        // refused as control characters.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '?' || c == '#' || c == '\\') return std::nullopt;
    }
    // Only the part after the last @ is checked; the user info stays in the URL handed to libcurl.
    const auto at = authority.rfind('@');
    if (!usable_host_and_port(at == std::string_view::npos ? authority : authority.substr(at + 1))) return std::nullopt;
    for (const auto& pair : proxy_schemes) {
        if (scheme == pair.resolver) {
            return proxy_choice{proxy_choice::way::proxy, std::string(pair.curl) + "://" + std::string(authority)};
        }
    }
    return std::nullopt;
}

std::optional<proxy_choice> choice_for_resolver_answer(const std::vector<std::string>& answer) {
    for (const auto& uri : answer) {
        if (auto choice = choice_for_proxy_uri(uri)) return choice;
    }
    return std::nullopt;
}

}  // namespace zuvo::http
