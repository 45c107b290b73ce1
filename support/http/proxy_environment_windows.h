#pragma once
// The proxy environment variables (ALL_PROXY, HTTP_PROXY, HTTPS_PROXY and NO_PROXY, in lower or
// upper case), read once when a client is made: WinHTTP itself only reads the system's
// Internet Settings.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace zuvo::http {

struct proxy_server {
    std::string host_and_port;  // "host:port", as WinHTTP names a proxy
    std::string user;           // empty: none
    std::string password;
};

struct proxy_route {
    std::optional<proxy_server> server;  // nothing: connect directly
};

class environment_proxies {
public:
    // libcurl's port for a proxy variable without one: the Linux build uses libcurl, and a variable
    // means the same there and here.
    static constexpr std::string_view default_port = "1080";

    // Fails for a variable that names no usable HTTP proxy (WinHTTP speaks to HTTP proxies only).
    static result<environment_proxies> read();

    // What the variables say for a request to `host` (lower case, IPv6 without brackets);
    // nothing when they say nothing and the system's settings apply.
    std::optional<proxy_route> route_for(bool secure, std::string_view host) const;

private:
    std::optional<proxy_server> for_http_;
    std::optional<proxy_server> for_https_;
    std::vector<std::string> no_proxy_;  // lower case, without leading or trailing dots
    bool no_proxy_everywhere_ = false;
};

// Parses one proxy setting, "[http://][user[:password]@]host[:port][/]"; `name` is the setting's,
// for the error text.
result<proxy_server> parse_proxy_setting(std::string_view name, std::string_view value,
                                         std::string_view default_port = "1080");

}  // namespace zuvo::http
