#pragma once
// The updater's view of HTTP: a session prepared with the update settings' client options, asked
// for one URL at a time. The real one runs on the HTTPS client; tests give their own.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "src/update/update_settings.h"
#include "support/http/https_client.h"
#include "support/result.h"

namespace zuvo::update {

class http_session {
public:
    virtual ~http_session() = default;
    // An error means no answer at all; every HTTP status is a response.
    virtual result<http::response> get(const std::string& url, const http::get_options& options) = 0;
};

// Prepares a session; an error means the client could not be prepared.
using session_factory = std::function<result<std::unique_ptr<http_session>>(const http::client_options& options)>;

// The client options every updater request uses: the settings' User-Agent, TLS flags, time limit
// and loopback test certificate, and the desktop's proxy settings for each address.
http::client_options updater_client_options(const update_settings& settings);

// Sessions on the real HTTPS client.
session_factory https_sessions();

// The headers with an Accept header of `accept` added, unless they already hold one.
std::vector<http::header> with_accept_header(std::vector<http::header> headers, const std::string& accept);

}  // namespace zuvo::update
