// The HTTPS client over WinHTTP. WinHTTP runs asynchronously, and this thread waits for each of
// its steps against the request's deadline and cancel flag: a synchronous WinHTTP call could
// not be stopped, and its own time-outs limit each step, not the whole request. Redirects are
// followed here, not by WinHTTP, so that every hop is counted, its scheme checked and its
// certificate judged for its own host.
#include "support/http/https_client.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <vector>

#include "support/http/automatic_proxy_windows.h"
#include "support/http/internet_settings_windows.h"
#include "support/http/proxy_environment_windows.h"
#include "support/http/reason_phrase.h"
#include "support/http/request_target_windows.h"
#include "support/http/server_certificate_windows.h"
#include "support/http/winhttp_steps_windows.h"
#include "support/text/ascii_case.h"
#include "support/text/utf16.h"

namespace zuvo::http {
namespace {

using clock = std::chrono::steady_clock;

std::wstring wide(std::string_view utf8) {
    const std::u16string units = text::utf8_to_utf16(utf8);
    return std::wstring(units.begin(), units.end());
}

std::string narrow(std::wstring_view utf16) {
    return text::utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(utf16.data()), utf16.size()));
}

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

struct handle_closer {
    void operator()(void* h) const noexcept { ::WinHttpCloseHandle(h); }
};
using owned_handle = std::unique_ptr<void, handle_closer>;

}  // namespace

struct client::state {
    client_options options;
    environment_proxies environment;
    automatic_proxy automatic;
    internet_settings_proxy internet_settings;
    std::wstring agent;
    // One session per way out: WinHTTP takes a proxy per request, but Wine only per session. The
    // system session, for requests that no setting read here routes, finds the system's proxy
    // itself where Windows can (8.1 and later).
    owned_handle system_session;
    owned_handle direct_session;
    std::vector<std::pair<std::string, owned_handle>> proxy_sessions;  // by "host:port"
    std::vector<BYTE> trusted_der;  // the loopback test certificate, when there is one

    // The session for a route; nullptr when it cannot be opened.
    HINTERNET session_for(const std::optional<proxy_route>& route) {
        if (!route) return system_session.get();
        if (!route->server) {
            if (!direct_session) direct_session = open_session(WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr);
            return direct_session.get();
        }
        const std::string& name = route->server->host_and_port;
        for (const auto& [known, session] : proxy_sessions) {
            if (known == name) return session.get();
        }
        owned_handle opened = open_session(WINHTTP_ACCESS_TYPE_NAMED_PROXY, name.c_str());
        if (!opened) return nullptr;
        proxy_sessions.emplace_back(name, std::move(opened));
        return proxy_sessions.back().second.get();
    }

    owned_handle open_session(DWORD access, const char* proxy_name) const {
        const std::wstring proxy = proxy_name != nullptr ? wide(proxy_name) : std::wstring();
        // An empty bypass list: the proxy is asked for loopback hosts too, as the variables say.
        owned_handle session(::WinHttpOpen(agent.c_str(), access, proxy_name != nullptr ? proxy.c_str() : WINHTTP_NO_PROXY_NAME,
                                           proxy_name != nullptr ? L"" : WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
        if (session && !winhttp_steps::install_callback(session.get())) session.reset();
        return session;
    }
};

namespace {

// A body read so far and the rules it must keep.
struct body_reader {
    response& answer;
    const get_options& options;
    std::optional<std::size_t> expected_bytes;

    // Why a body of `total_bytes` so far must not be read on, if it must not.
    std::optional<std::string> refusal(std::size_t total_bytes) const {
        const std::optional<std::size_t> limit = options.max_body_bytes;
        if (limit && expected_bytes && *expected_bytes > *limit) {
            return "the response body of " + std::to_string(*expected_bytes) + " bytes exceeds the limit of " +
                   std::to_string(*limit) + " bytes";
        }
        if (expected_bytes && total_bytes > *expected_bytes) {
            return "the response body is longer than its Content-Length of " + std::to_string(*expected_bytes) + " bytes";
        }
        if (limit && total_bytes > *limit) {
            return "the response body exceeds the limit of " + std::to_string(*limit) + " bytes";
        }
        return std::nullopt;
    }

    // Appends `bytes`; the refusal when they may not be kept. Never throws: the progress callback
    // is the caller's, and what it throws stops the transfer.
    std::optional<std::string> append(std::string_view bytes) noexcept {
        try {
            std::string& body = answer.body;
            if (auto refused = refusal(body.size() + bytes.size())) return refused;
            const std::size_t needed = body.size() + bytes.size();
            if (body.empty() && expected_bytes && options.max_body_bytes) {
                body.reserve(*expected_bytes);  // no more than the limit: refusal() saw to that
            } else if (needed > body.capacity()) {
                // Powers of two up to the limit, so that what is held never passes the limit.
                std::size_t wanted = std::bit_ceil(needed);
                if (options.max_body_bytes) wanted = std::max(needed, std::min(wanted, *options.max_body_bytes));
                body.reserve(wanted);
            }
            body.append(bytes);
            if (options.on_progress) options.on_progress(body.size(), expected_bytes);
            return std::nullopt;
        } catch (...) {
            return std::string("the response body could not be held");
        }
    }
};

// One hop's connection and request, and the steps that drive the request.
class hop {
public:
    hop(HINTERNET session, const request_target& where, const std::atomic<bool>* cancel, std::optional<clock::time_point> deadline)
        : steps_(cancel, deadline) {
        connection_.reset(::WinHttpConnect(session, where.connect_name.c_str(), where.port, 0));
        if (!connection_) return;
        const wchar_t* any_type[] = {L"*/*", nullptr};
        request_ = ::WinHttpOpenRequest(connection_.get(), L"GET", where.path_and_query.c_str(), nullptr,
                                        WINHTTP_NO_REFERER, any_type, where.secure ? WINHTTP_FLAG_SECURE : 0);
        if (request_ != nullptr && !steps_.attach(request_)) {
            ::WinHttpCloseHandle(request_);
            request_ = nullptr;
        }
    }
    hop(const hop&) = delete;
    hop& operator=(const hop&) = delete;

    ~hop() {
        // The request goes before its connection, and the steps outlive WinHTTP's last notice.
        if (request_ != nullptr) steps_.close(request_);
    }

    HINTERNET request() const { return request_; }
    winhttp_steps& steps() { return steps_; }

private:
    winhttp_steps steps_;
    owned_handle connection_;
    HINTERNET request_ = nullptr;
};

std::string secure_failure_text(DWORD flags) {
    std::string text;
    const auto add = [&text](std::string_view part) {
        if (!text.empty()) text += "; ";
        text += part;
    };
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA) add("the server's certificate is not issued by a trusted authority");
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID) add("the server's certificate does not name the host");
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID) add("the server's certificate has expired or is not yet valid");
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED) add("the server's certificate is revoked");
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED) add("the server's certificate revocation could not be checked");
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE) add("the server's certificate is not meant for servers");
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT) add("the server's certificate is invalid");
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR) add("the TLS connection failed");
    return text.empty() ? "the TLS connection could not be secured" : text;
}

std::string step_error_text(const step_outcome& outcome, std::optional<long> timeout_ms) {
    switch (outcome.kind) {
    case step_outcome::timed_out:
        return "the operation timed out after " + std::to_string(timeout_ms.value_or(0)) + " milliseconds";
    case step_outcome::cancelled:
        return "the request was cancelled";
    case step_outcome::completed:
        break;
    }
    switch (outcome.error) {
    case ERROR_WINHTTP_TIMEOUT:
        return "the operation timed out after " + std::to_string(timeout_ms.value_or(0)) + " milliseconds";
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
        return secure_failure_text(outcome.secure_failure_flags);
    // Wine names the failed check in the error alone, without the notice that gives the flags.
    case ERROR_WINHTTP_SECURE_INVALID_CA:
        return secure_failure_text(outcome.secure_failure_flags | WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA);
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        return secure_failure_text(outcome.secure_failure_flags | WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID);
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        return secure_failure_text(outcome.secure_failure_flags | WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID);
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        return "could not resolve the host name";
    case ERROR_WINHTTP_CANNOT_CONNECT:
        return "could not connect to the server";
    case ERROR_WINHTTP_CONNECTION_ERROR:
        return "the connection was reset or closed";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
        return "the server's response could not be read as HTTP";
    case ERROR_WINHTTP_HEADER_SIZE_OVERFLOW:
        return "the server's response headers are too long";
    case ERROR_WINHTTP_OPERATION_CANCELLED:
        return "the operation was cancelled";
    default:
        return "WinHTTP error " + std::to_string(outcome.error);
    }
}

std::optional<std::wstring> query_text(HINTERNET request, DWORD what) {
    DWORD size = 0;
    ::WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    if (!::WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size, WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    text.resize(size / sizeof(wchar_t));
    return text;
}

// The status and the headers of the response that arrived, in order.
bool read_status_and_headers(HINTERNET request, response& answer) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                               &status, &size, WINHTTP_NO_HEADER_INDEX)) {
        return false;
    }
    answer.status = static_cast<int>(status);
    answer.headers.clear();
    const auto raw = query_text(request, WINHTTP_QUERY_RAW_HEADERS_CRLF);
    if (!raw) return true;
    const std::string text = narrow(*raw);
    std::size_t start = text.find("\r\n");  // past the status line
    while (start != std::string::npos && start + 2 < text.size()) {
        start += 2;
        const auto end = text.find("\r\n", start);
        const std::string_view line = std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        answer.headers.push_back({std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))});
    }
    return true;
}

std::optional<std::size_t> content_length(const response& answer) {
    const auto value = answer.header_value("Content-Length");
    if (!value) return std::nullopt;
    std::size_t length = 0;
    const auto* end = value->data() + value->size();
    if (auto [ptr, ec] = std::from_chars(value->data(), end, length); ec == std::errc{} && ptr == end) return length;
    return std::nullopt;
}


std::string send_error(const std::string& url, std::string_view detail) {
    return "error sending request for url (" + url + "): " + std::string(detail);
}

bool is_redirect(int status) { return status >= 300 && status <= 399 && status != 304; }

bool starts_with_scheme(std::string_view url, std::string_view scheme_and_slashes) {
    return url.size() >= scheme_and_slashes.size() &&
           text::equals_ignoring_ascii_case(url.substr(0, scheme_and_slashes.size()), scheme_and_slashes);
}

}  // namespace

client::client(std::unique_ptr<state> s) : state_(std::move(s)) {}
client::client(client&&) noexcept = default;
client& client::operator=(client&&) noexcept = default;
client::~client() = default;

result<client> client::create(client_options options) {
    auto environment = environment_proxies::read();
    if (!environment) return environment.failure();
    auto internet_settings = internet_settings_proxy::read();
    if (!internet_settings) return internet_settings.failure();
    auto s = std::make_unique<state>();
    s->environment = std::move(*environment);
    s->internet_settings = std::move(*internet_settings);
    s->automatic = automatic_proxy::read();
    if (!options.loopback_trusted_pem.empty()) {
        auto der = pem_to_der(options.loopback_trusted_pem);
        if (!der) return fail("the certificate trusted for loopback hosts is not a PEM certificate");
        s->trusted_der = std::move(*der);
    }
    s->agent = wide(options.user_agent);
    // Windows 8.1 and later find the system's proxy, automatic configuration included, themselves.
    s->system_session = s->open_session(WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr);
    if (!s->system_session) s->system_session = s->open_session(WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr);
    if (!s->system_session) {
        return fail("the HTTP client could not be created (error " + std::to_string(::GetLastError()) + ")");
    }
    s->options = std::move(options);
    return client(std::move(s));
}

result<response> client::get(const std::string& url, const get_options& options) {
    const client_options& o = state_->options;
    std::optional<clock::time_point> deadline;
    if (o.timeout_ms) deadline = clock::now() + std::chrono::milliseconds(std::max(0L, *o.timeout_ms));
    const auto cancelled = [&] { return options.cancel != nullptr && options.cancel->load(); };
    const std::string cancelled_text = "the request for " + url + " was cancelled";
    // A step that did not complete: the request failed, whatever had arrived.
    const auto step_failure = [&](const step_outcome& outcome) {
        if (outcome.kind == step_outcome::cancelled) return fail(cancelled_text);
        return fail(send_error(url, step_error_text(outcome, o.timeout_ms)));
    };

    std::string current = url;
    long redirects = 0;
    while (true) {
        if (cancelled()) return fail(cancelled_text);
        const std::optional<request_target> where = parse_request_target(current);
        if (!where) return fail(send_error(url, "not an absolute http or https URL: " + current));
        // The variables first; then the Internet Settings, their automatic configuration before
        // their fixed proxy; then what the system session finds.
        std::optional<proxy_route> route = state_->environment.route_for(where->secure, where->host);
        if (!route) route = state_->automatic.route_for(current);
        if (!route) route = state_->internet_settings.route_for(where->secure, where->host);
        HINTERNET session = state_->session_for(route);
        if (session == nullptr) return fail(send_error(url, "no session for its proxy could be opened"));
        hop h(session, *where, options.cancel, deadline);
        HINTERNET request = h.request();
        if (request == nullptr) return fail(send_error(url, "the request could not be prepared"));

        bool set_up = true;
        const auto set = [&set_up](BOOL done) { set_up = set_up && done; };
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - clock::now()).count();
            const int step_ms = static_cast<int>(std::clamp<long long>(left, 1, 0x7fffffff));
            set(::WinHttpSetTimeouts(request, step_ms, step_ms, step_ms, step_ms));
        } else {
            // No time limit but for connecting, which libcurl also gives up after five minutes.
            set(::WinHttpSetTimeouts(request, 0, 300000, 0, 0));
        }
        const bool loopback_trust = where->secure && !state_->trusted_der.empty() && !o.accept_invalid_certificates &&
                                    is_loopback_host(where->host);
        bool relaxed = false;
        if (where->secure) {
            DWORD flags = 0;
            if (o.accept_invalid_certificates) {
                flags |= SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                         SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE;
            }
            if (o.accept_invalid_hostnames) flags |= SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
            // The test certificate has no authority behind it, and Wine's name check does not read
            // IP addresses in certificates: WinHTTP checks only its dates, and the certificate
            // itself is compared below (or, when it is another, fully verified).
            if (loopback_trust) flags |= SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
            if (flags != 0) set(::WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags));
            relaxed = flags != 0;
        }
        // A connection whose certificate was not fully checked is not kept for a later request:
        // Wine shares kept connections between sessions.
        DWORD features = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES | (relaxed ? WINHTTP_DISABLE_KEEP_ALIVE : 0);
        set(::WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features));
        if (route && route->server && !route->server->user.empty()) {
            const std::wstring user = wide(route->server->user), password = wide(route->server->password);
            set(::WinHttpSetOption(request, WINHTTP_OPTION_PROXY_USERNAME, const_cast<wchar_t*>(user.c_str()),
                                   static_cast<DWORD>(user.size())));
            set(::WinHttpSetOption(request, WINHTTP_OPTION_PROXY_PASSWORD, const_cast<wchar_t*>(password.c_str()),
                                   static_cast<DWORD>(password.size())));
        }
        for (const auto& entry : options.headers) {
            const std::wstring line = wide(entry.name + ": " + entry.value);
            set(::WinHttpAddRequestHeaders(request, line.c_str(), static_cast<DWORD>(line.size()),
                                           WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE));
        }
        if (!set_up) return fail(send_error(url, "the request could not be prepared"));

        winhttp_steps& steps = h.steps();
        const step_outcome sent = steps.run([&] {
            return ::WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                                        steps.context());
        });
        if (!sent.ok()) return step_failure(sent);
        if (loopback_trust) {
            PCCERT_CONTEXT certificate = nullptr;
            DWORD size = sizeof certificate;
            bool trusted = false;
            if (::WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate, &size) && certificate) {
                trusted = is_trusted_server_certificate(certificate, state_->trusted_der, where->host);
                ::CertFreeCertificateContext(certificate);
            }
            if (!trusted) {
                return fail(send_error(url, "the server's certificate is neither the trusted test certificate nor "
                                            "issued by a trusted authority"));
            }
        }
        const step_outcome received = steps.run([&] { return ::WinHttpReceiveResponse(request, nullptr); });
        if (!received.ok()) return step_failure(received);

        response answer;
        if (!read_status_and_headers(request, answer)) return fail(send_error(url, "the response has no status"));
        answer.reason = std::string(reason_phrase(answer.status));
        if (is_redirect(answer.status)) {
            if (const auto location = answer.header_value("Location")) {
                if (o.max_redirects >= 0 && redirects >= o.max_redirects) {
                    return fail(send_error(url, "Maximum (" + std::to_string(o.max_redirects) + ") redirects followed"));
                }
                std::string next = resolve_location(current, *location);
                // A secure request never continues over plain HTTP.
                if (!starts_with_scheme(next, "https://") && (where->secure || !starts_with_scheme(next, "http://"))) {
                    return fail(send_error(url, "the redirect to " + next + " is not allowed"));
                }
                current = std::move(next);
                ++redirects;
                continue;
            }
        }

        body_reader reader{answer, options, content_length(answer)};
        const auto refused_answer = [&answer](const std::string& why) {
            // This side stopped reading: an answer whose body could not be read, whatever its status.
            answer.body.clear();
            answer.body.shrink_to_fit();
            answer.body_error = "error decoding response body: " + why;
            return answer;
        };
        // An announced length past the limit is refused before a byte is held.
        if (auto refused = reader.refusal(0)) return refused_answer(*refused);
        const bool success = answer.status >= 200 && answer.status <= 299;
        std::vector<char> buffer(64 * 1024);
        while (true) {
            const step_outcome available = steps.run([&] { return ::WinHttpQueryDataAvailable(request, nullptr); });
            step_outcome read = available;
            if (available.ok() && available.bytes > 0) {
                const DWORD wanted = std::min<DWORD>(available.bytes, static_cast<DWORD>(buffer.size()));
                read = steps.run([&] { return ::WinHttpReadData(request, buffer.data(), wanted, nullptr); });
            }
            if (read.kind != step_outcome::completed || read.error == ERROR_WINHTTP_TIMEOUT) return step_failure(read);
            if (!read.ok()) {
                // A successful status whose body then broke off is an answer that could not be read,
                // not a missing answer.
                if (!success) return step_failure(read);
                answer.body_error = "error decoding response body: " + step_error_text(read, o.timeout_ms);
                return answer;
            }
            if (read.bytes == 0) break;
            if (cancelled()) return fail(cancelled_text);
            if (auto refused = reader.append(std::string_view(buffer.data(), read.bytes))) return refused_answer(*refused);
        }
        if (reader.expected_bytes && answer.body.size() < *reader.expected_bytes) {
            const std::string detail = "the connection closed after " + std::to_string(answer.body.size()) +
                                       " bytes of a Content-Length of " + std::to_string(*reader.expected_bytes);
            if (!success) return fail(send_error(url, detail));
            answer.body_error = "error decoding response body: " + detail;
        }
        return answer;
    }
}

bool is_loopback_url(std::string_view url) {
    const auto where = parse_request_target(url);
    return where && is_loopback_host(where->host);
}

}  // namespace zuvo::http
