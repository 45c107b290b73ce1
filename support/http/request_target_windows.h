#pragma once
// The URLs a request goes to: their parts, whether they name a loopback host, and where a
// redirect leads.
#include <optional>
#include <string>
#include <string_view>

namespace zuvo::http {

// The parts of an absolute http or https URL that a request needs.
struct request_target {
    bool secure = false;
    std::string host;  // lower case; IPv6 without brackets
    std::wstring connect_name;  // the host as WinHTTP is to connect to it
    unsigned short port = 0;
    std::wstring path_and_query;  // "/" at least; no fragment
};

// RFC 3986's generic syntax, read here: Wine's WinHttpCrackUrl does not read IPv6 literals.
std::optional<request_target> parse_request_target(std::string_view url);

// localhost, ::1 and 127.0.0.0/8, the last in the dotted forms that name resolution reads.
bool is_loopback_host(std::string_view host);

// RFC 3986 section 5.2: the absolute URL that a Location header names, read against the URL
// that was asked for (its fragment dropped).
std::string resolve_location(const std::string& base, std::string_view location);

}  // namespace zuvo::http
