/*
 * Turns the current user's proxy values from the registry into a per-request answer. read()
 * collects the raw strings and hands them to from_values(), which does all the parsing without
 * touching the registry; route_for() then works only on the parsed result. An empty optional from
 * route_for() means no proxy is set for that scheme, while a route without a server means a bypass
 * entry matched and the request goes direct.
 */
#include "support/http/internet_settings_windows.h"

#include <windows.h>

#include "support/text/ascii_case.h"
#include "support/text/utf16.h"

namespace zuvo::http {
namespace {

constexpr const wchar_t* settings_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// Asks for the size first, then for the data. A value that is missing, not REG_SZ, or has grown
// between the two calls comes back as nothing.
std::optional<std::string> read_text(HKEY key, const wchar_t* name) {
    DWORD type = 0, size = 0;
    if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    // The registry counts in bytes, so the size is halved for UTF-16 units; the extra unit leaves
    // room for an odd byte count.
    std::u16string value(size / sizeof(char16_t) + 1, u'\0');
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Stored strings may or may not include their terminating null, so the length is taken from
    // the byte count and trailing nulls are dropped.
    value.resize(size / sizeof(char16_t));
    while (!value.empty() && value.back() == u'\0') value.pop_back();
    return text::utf16_to_utf8(value);
}

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Windows' port for a proxy named without one.
constexpr std::string_view default_port = "80";

}  // namespace

bool matches_wildcard(std::string_view pattern, std::string_view host) {
    // Greedy matching with one remembered star, linear in practice.
    std::size_t p = 0, h = 0, star = std::string_view::npos, resume = 0;
    while (h < host.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = h;
        } else if (p < pattern.size() && text::to_ascii_lower(pattern[p]) == text::to_ascii_lower(host[h])) {
            ++p;
            ++h;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last star swallows one more character and matching restarts after
            // it. With "a*bc" and "abbc", the star first takes nothing, "c" fails against the
            // second "b", then the star takes the first "b" and the rest matches.
            p = star + 1;
            h = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

result<internet_settings_proxy> internet_settings_proxy::from_values(std::string_view proxy_server,
                                                                      std::string_view proxy_override) {
    internet_settings_proxy proxy;
    std::string_view rest = proxy_server;
    while (!rest.empty()) {
        const auto end = rest.find(';');
        const std::string_view entry = trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (entry.empty()) continue;
        const auto equals = entry.find('=');
        const std::string scheme = equals == std::string_view::npos ? "" : text::ascii_lowercase(trim(entry.substr(0, equals)));
        if (scheme != "" && scheme != "http" && scheme != "https") continue;  // ftp=, socks=: not for HTTP requests
        auto server = parse_proxy_setting("ProxyServer", equals == std::string_view::npos ? entry : entry.substr(equals + 1),
                                          default_port);
        // One unusable entry fails the whole setting. Entries for other schemes were skipped above
        // and cannot cause this.
        if (!server) return server.failure();
        // An entry without a scheme only fills empty slots, while a named one overwrites below, so
        // order does not matter: "b:2;http=a:1" and "http=a:1;b:2" both give a:1 for http and b:2
        // for https.
        if (scheme != "https" && !proxy.for_http_) proxy.for_http_ = *server;
        if (scheme != "http" && !proxy.for_https_) proxy.for_https_ = *server;
        if (scheme == "http") proxy.for_http_ = *server;
        if (scheme == "https") proxy.for_https_ = *server;
    }
    rest = proxy_override;
    while (!rest.empty()) {
        const auto end = rest.find_first_of(";, ");
        const std::string_view entry = trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!entry.empty()) proxy.bypass_.push_back(text::ascii_lowercase(entry));
    }
    return proxy;
}

result<internet_settings_proxy> internet_settings_proxy::read() {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, settings_key, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return internet_settings_proxy{};
    }
    DWORD enabled = 0, type = 0, size = sizeof enabled;
    const bool on = ::RegQueryValueExW(key, L"ProxyEnable", nullptr, &type, reinterpret_cast<BYTE*>(&enabled), &size) ==
                        ERROR_SUCCESS &&
                    type == REG_DWORD && enabled != 0;
    const std::optional<std::string> server = on ? read_text(key, L"ProxyServer") : std::nullopt;
    const std::string bypass = on ? read_text(key, L"ProxyOverride").value_or("") : "";
    ::RegCloseKey(key);
    // Enabled without a server counts the same as disabled, and the bypass list is then ignored.
    if (!server || trim(*server).empty()) return internet_settings_proxy{};
    return from_values(*server, bypass);
}

std::optional<proxy_route> internet_settings_proxy::route_for(bool secure, std::string_view host) const {
    const std::optional<proxy_server>& server = secure ? for_https_ : for_http_;
    if (!server) return std::nullopt;
    for (const std::string& entry : bypass_) {
        // "<local>": any name without dots.
        if (entry == "<local>" && (host.find('.') == std::string_view::npos && host.find(':') == std::string_view::npos)) {
            return proxy_route{};
        }
        if (matches_wildcard(entry, host)) return proxy_route{};
    }
    return proxy_route{server};
}

}  // namespace zuvo::http
