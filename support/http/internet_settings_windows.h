#pragma once
// The fixed proxy of the current user's Internet Settings (ProxyEnable, ProxyServer and
// ProxyOverride), read once when a client is made: Wine's WinHTTP does not read these values.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/http/proxy_environment_windows.h"
#include "support/result.h"

namespace zuvo::http {

class internet_settings_proxy {
public:
    // No fixed proxy enabled: the settings say nothing. Fails for a ProxyServer that names no
    // usable HTTP proxy.
    static result<internet_settings_proxy> read();
    // From the values themselves: "host:port" or "http=host:port;https=host:port", and the
    // bypass list ("<local>", names with * wildcards, separated by ;).
    static result<internet_settings_proxy> from_values(std::string_view proxy_server, std::string_view proxy_override);

    // What the settings say for a request to `host`; nothing when they say nothing.
    std::optional<proxy_route> route_for(bool secure, std::string_view host) const;

private:
    std::optional<proxy_server> for_http_;
    std::optional<proxy_server> for_https_;
    std::vector<std::string> bypass_;  // lower case
};

// Matches `host` against a pattern where * stands for any run of characters (case ignored).
bool matches_wildcard(std::string_view pattern, std::string_view host);

}  // namespace zuvo::http
