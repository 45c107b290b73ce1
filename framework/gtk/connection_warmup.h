#pragma once
// Has the web engine open its connection to an origin while the window's page process is still
// starting, so that the first page's first request to that origin finds the name lookup, proxy
// set-up, certificate store and TLS handshake done instead of waiting for them.
//
// The engine connects to the origin of a load as soon as the program asks for it, before the page
// process has decided on it. So the view is asked to load the origin itself, and the window's first
// page right after: the page process sees the second request supersede the first, and the first's
// navigation decision, if it comes at all, is refused here without reaching the window's hook. No
// request is sent; the server sees the one TLS connection that the first request then uses.
#include <webkit2/webkit2.h>

#include <string>

namespace zuvo::fw::gtk {

class connection_warmup {
public:
    // Asks `view` to load `origin` ("https://host[:port]"); does nothing for any other form.
    // Call it just before the view's first real load.
    void start(WebKitWebView* view, const std::string& origin);

    // For every navigation decision of the view, in order: true when it was the warm-up's own,
    // which this has refused. Only the first decision can be.
    bool refuse_own(const std::string& url, WebKitPolicyDecision* decision);

private:
    std::string pending_;
};

}  // namespace zuvo::fw::gtk
