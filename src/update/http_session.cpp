#include "src/update/http_session.h"

#include "src/update/update_log.h"
#include "support/http/desktop_proxy.h"
#include "support/text/ascii_case.h"

namespace zuvo::update {
namespace {

class https_session final : public http_session {
public:
    explicit https_session(http::client c) : client_(std::move(c)) {}
    result<http::response> get(const std::string& url, const http::get_options& options) override {
        return client_.get(url, options);
    }

private:
    http::client client_;
};

// How long one address's proxy lookup may take (a proxy auto-configuration script may have to be
// fetched first) before the address is left to the proxy variables.
constexpr long proxy_lookup_timeout_ms = 10000;

bool is_accept(const std::string& name) { return text::equals_ignoring_ascii_case(name, "accept"); }

}  // namespace

http::client_options updater_client_options(const update_settings& settings) {
    http::client_options options;
    options.user_agent = settings.user_agent;
    options.accept_invalid_certificates = settings.accept_invalid_certificates;
    options.accept_invalid_hostnames = settings.accept_invalid_hostnames;
    options.timeout_ms = settings.timeout_ms;
    options.loopback_trusted_pem = settings.loopback_trusted_pem;
    // The desktop's proxy settings, as the web view follows them, for each address fetched.
    options.proxies = http::desktop_proxy_lookup(proxy_lookup_timeout_ms, log_update_reason);
    return options;
}

session_factory https_sessions() {
    return [](const http::client_options& options) -> result<std::unique_ptr<http_session>> {
        // A client that could not be prepared becomes the factory's own error, so a session is
        // built only around a client that exists.
        auto made = http::client::create(options);
        if (!made) return made.failure();
        return std::unique_ptr<http_session>(std::make_unique<https_session>(std::move(*made)));
    };
}

std::vector<http::header> with_accept_header(std::vector<http::header> headers, const std::string& accept) {
    // Names compare without regard to case, so a list that already holds "accept" comes back
    // unchanged.
    if (std::none_of(headers.begin(), headers.end(), [](const http::header& h) { return is_accept(h.name); })) {
        headers.push_back({"Accept", accept});
    }
    return headers;
}

}  // namespace zuvo::update
