#pragma once
// The desktop's proxy settings for one address, as GIO's default proxy resolver gives them: the
// resolver the web view follows too (on GNOME it reads org.gnome.system.proxy, elsewhere libproxy
// or the environment, as GIO picks).
#include <functional>
#include <string>
#include <string_view>

#include "support/http/proxy_choice.h"

namespace zuvo::http {

// Told why a lookup left its address to the proxy variables.
using proxy_fallback_notice = std::function<void(std::string_view why)>;

// Looks each address up (its scheme, host and port: the resolver is told no user info, path or
// query), waiting at most `timeout_ms` for the resolver. A resolver that fails,
// answers nothing a client can use or takes longer leaves that address to the proxy variables:
// what the client did before it asked the desktop, and where there are none, a direct connection.
// Windows: none (an empty lookup): WinHTTP's client reads the system's settings itself.
proxy_lookup desktop_proxy_lookup(long timeout_ms, proxy_fallback_notice notice = {});

}  // namespace zuvo::http
