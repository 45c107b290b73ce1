#pragma once
// How one request reaches its host: through the proxy environment variables, directly, or
// through a named proxy. The desktop's proxy resolver answers with a list of proxy URIs in order
// of preference ("direct://", "http://host:port", "socks5://host:port" ...); this turns such an
// answer into a route libcurl can take.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuvo::http {

struct proxy_choice {
    enum class way {
        environment,  // the client's own reading of the proxy variables
        direct,       // no proxy, whatever the variables say
        proxy,        // through `proxy_url`
    };
    way how = way::environment;
    // For way::proxy: scheme (one of libcurl's proxy schemes), optional user info, host and port.
    std::string proxy_url;

    bool operator==(const proxy_choice&) const = default;
};

// Asked once for every URL a client fetches, redirect targets included.
using proxy_lookup = std::function<proxy_choice(const std::string& url)>;

// The route for one proxy URI of the resolver's answer, or nothing when libcurl cannot take it
// (an unknown scheme, no host). "socks5" and GIO's generic "socks" resolve host names at the proxy,
// as GIO's own SOCKS 5 client does, so they become libcurl's "socks5h".
std::optional<proxy_choice> choice_for_proxy_uri(std::string_view uri);

// The first entry of the resolver's answer that can be used, or nothing when none can (an empty or
// odd answer).
std::optional<proxy_choice> choice_for_resolver_answer(const std::vector<std::string>& answer);

}  // namespace zuvo::http
