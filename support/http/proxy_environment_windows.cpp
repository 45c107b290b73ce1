/*
 * Reads the proxy variables and decides per request whether they call for a proxy, a direct
 * connection or nothing. environment_proxies::read() fetches each variable, parses it with
 * parse_proxy_setting() and stores the results; route_for() only consults those stored values, so
 * later changes to the environment have no effect on the object. parse_proxy_setting() depends on
 * no environment state and can parse settings from other sources too.
 */
#include "support/http/proxy_environment_windows.h"

#include <windows.h>

#include <charconv>

#include "support/text/ascii_case.h"
#include "support/text/utf16.h"

namespace zuvo::http {
namespace {

// The sizing call counts the terminating null, the second call does not. A variable set to an
// empty string therefore has needed == 1 and length == 0, and is reported as unset.
std::optional<std::string> environment_value(const char* name) {
    const std::u16string wide_name = text::utf8_to_utf16(name);
    const auto* w = reinterpret_cast<const wchar_t*>(wide_name.c_str());
    const DWORD needed = ::GetEnvironmentVariableW(w, nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::u16string value(needed, u'\0');
    const DWORD length = ::GetEnvironmentVariableW(w, reinterpret_cast<wchar_t*>(value.data()), needed);
    // A length of needed or more means the variable grew between the two calls and the buffer was
    // too small.
    if (length == 0 || length >= needed) return std::nullopt;
    value.resize(length);
    return text::utf16_to_utf8(value);
}

// The first of the variables that is set and not empty, with its name.
std::optional<std::pair<const char*, std::string>> first_set(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (auto value = environment_value(name); value && !value->empty()) return std::pair{name, std::move(*value)};
    }
    return std::nullopt;
}

// Decodes %XX only when both characters are hex digits and copies everything else as it is:
// "a%40b" becomes "a@b", while "%4g" and a final "%4" stay unchanged.
std::string percent_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned value = 0;
        if (text[i] == '%' && i + 2 < text.size() &&
            std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr == text.data() + i + 3) {
            out.push_back(static_cast<char>(value));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

result<proxy_server> parse_proxy_setting(std::string_view name, std::string_view value, std::string_view default_port) {
    const std::string prefix = "unusable proxy setting " + std::string(name) + ": ";
    std::string_view rest = trim(value);
    if (const auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos) {
        const std::string scheme = text::ascii_lowercase(rest.substr(0, scheme_end));
        if (scheme != "http") return fail(prefix + "unsupported proxy scheme `" + scheme + "`");
        rest.remove_prefix(scheme_end + 3);
    }
    // This cut comes before the search for @, so a /, ? or # in the user name or password has to
    // be percent-encoded.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    proxy_server server;
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
        const std::string_view credentials = rest.substr(0, at);
        const auto colon = credentials.find(':');
        server.user = percent_decoded(credentials.substr(0, colon));
        if (colon != std::string_view::npos) server.password = percent_decoded(credentials.substr(colon + 1));
        rest.remove_prefix(at + 1);
    }
    std::string_view host = rest;
    std::string_view port = default_port;
    const auto colon = rest.rfind(':');
    const bool bracketed = rest.starts_with('[');
    // In a bracketed IPv6 address only a colon after the ] starts a port: "[::1]" keeps the
    // default port, "[::1]:8080" does not.
    if (colon != std::string_view::npos && (!bracketed || colon > rest.find(']'))) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    if (host.empty() || host == "[]") return fail(prefix + "no proxy host");
    // from_chars leaves this 0 when the digits overflow, so the zero test below refuses huge ports
    // as well.
    unsigned number = 0;
    if (port.empty() || std::from_chars(port.data(), port.data() + port.size(), number).ptr != port.data() + port.size() ||
        number == 0 || number > 65535) {
        return fail(prefix + "invalid proxy port `" + std::string(port) + "`");
    }
    // Blanks and semicolons separate the servers in a WinHTTP proxy list, so a host containing one
    // could be read as several.
    if (host.find_first_of(" \t;,") != std::string_view::npos) return fail(prefix + "invalid proxy host");
    server.host_and_port = std::string(host) + ":" + std::to_string(number);
    return server;
}

result<environment_proxies> environment_proxies::read() {
    environment_proxies proxies;
    const auto read_one = [](std::initializer_list<const char*> names) -> result<std::optional<proxy_server>> {
        auto found = first_set(names);
        if (!found) return std::optional<proxy_server>();
        auto parsed = parse_proxy_setting(found->first, found->second);
        if (!parsed) return parsed.failure();
        return std::optional<proxy_server>(std::move(*parsed));
    };
    // Windows reads these names without regard to case: each finds its lower-case form too.
    auto all = read_one({"ALL_PROXY"});
    // ALL_PROXY is checked first and fails the read even when both specific variables are usable.
    if (!all) return all.failure();
    auto http = read_one({"HTTP_PROXY"});
    if (!http) return http.failure();
    auto https = read_one({"HTTPS_PROXY"});
    if (!https) return https.failure();
    // The variable for the scheme wins; ALL_PROXY only fills in where that one is unset or empty.
    proxies.for_http_ = *http ? *http : *all;
    proxies.for_https_ = *https ? *https : *all;

    if (auto no_proxy = first_set({"NO_PROXY"})) {
        std::string_view rest = no_proxy->second;
        while (!rest.empty()) {
            const auto end = rest.find_first_of(", ");
            std::string_view entry = trim(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (entry == "*") proxies.no_proxy_everywhere_ = true;
            // Entries are brought to the form route_for() compares with: "[::1]" becomes "::1" and
            // ".Example.com." becomes "example.com".
            if (entry.starts_with('[') && entry.ends_with(']')) entry = entry.substr(1, entry.size() - 2);
            while (entry.starts_with('.')) entry.remove_prefix(1);
            while (entry.ends_with('.')) entry.remove_suffix(1);
            if (!entry.empty()) proxies.no_proxy_.push_back(text::ascii_lowercase(entry));
        }
    }
    return proxies;
}

std::optional<proxy_route> environment_proxies::route_for(bool secure, std::string_view host) const {
    const std::optional<proxy_server>& server = secure ? for_https_ : for_http_;
    // Checked before the exceptions, so NO_PROXY alone never forces a direct connection.
    if (!server) return std::nullopt;
    while (host.ends_with('.')) host.remove_suffix(1);
    if (no_proxy_everywhere_) return proxy_route{};
    for (const std::string& entry : no_proxy_) {
        // An entry names the host itself and every name under it.
        if (host == entry || (host.size() > entry.size() && host.ends_with(entry) &&
                              host[host.size() - entry.size() - 1] == '.')) {
            return proxy_route{};
        }
    }
    return proxy_route{server};
}

}  // namespace zuvo::http
