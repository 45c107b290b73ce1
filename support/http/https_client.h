#pragma once
// A small HTTPS GET client: the system's certificate store, the proxy environment variables or a
// route the caller picks for each address, redirects followed, the whole body read into memory up
// to a limit the caller names.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/http/proxy_choice.h"
#include "support/result.h"

namespace zuvo::http {

struct header {
    std::string name;
    std::string value;
};

struct client_options {
    std::string user_agent;
    bool accept_invalid_certificates = false;
    bool accept_invalid_hostnames = false;
    // A PEM certificate trusted in addition to the system store, for requests to loopback hosts
    // (localhost, 127.0.0.0/8, ::1) only. Empty: none.
    std::string loopback_trusted_pem;
    std::optional<long> timeout_ms;  // nothing: no time limit
    long max_redirects = 10;
    // Asked for the route of every address fetched, each redirect target included; none: the
    // proxy environment variables decide. Only the libcurl client asks it: the Windows client
    // keeps WinHTTP's proxy rules.
    proxy_lookup proxies;
};

struct response {
    int status = 0;
    std::string reason;  // the standard phrase for the status code
    std::vector<header> headers;  // of the final response, in order received
    std::string body;
    // Set when the final response's status and headers arrived but its body broke off, went
    // past its Content-Length or past the caller's limit.
    std::optional<std::string> body_error;

    // The first header of that name (names compare without regard to case).
    std::optional<std::string> header_value(std::string_view name) const;
};

struct get_options {
    std::vector<header> headers;
    // Set from another thread to abort the transfer; the request then fails.
    const std::atomic<bool>* cancel = nullptr;
    // Called as body bytes arrive: the bytes so far and, when the server said, the total.
    std::function<void(std::size_t received_bytes, std::optional<std::size_t> expected_bytes)> on_progress;
    // A body longer than this, announced or received, is not read: the response then carries a
    // body error. Nothing: no limit (callers facing outside servers always set one).
    std::optional<std::size_t> max_body_bytes;
};

class client {
public:
    // Fails when the client cannot be set up, for instance for an unusable proxy variable.
    static result<client> create(client_options options);

    client(client&&) noexcept;
    client& operator=(client&&) noexcept;
    ~client();

    // No answer (connection, TLS or transport failure, or cancelled) is an error; every HTTP
    // status is a response.
    result<response> get(const std::string& url, const get_options& options = {});

private:
    struct state;
    explicit client(std::unique_ptr<state> s);
    std::unique_ptr<state> state_;
};

// True for localhost, 127.0.0.0/8 and ::1 (the host part of an absolute URL).
bool is_loopback_url(std::string_view url);

}  // namespace zuvo::http
