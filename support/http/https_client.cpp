/*
 * Runs GET requests on one libcurl handle per client and holds the answer in memory. Creating a
 * client checks the set-up; a request then makes one exchange, or one per redirect, during which
 * libcurl's callbacks fill the response through a record on the stack. Without a proxy lookup
 * libcurl follows redirects itself; with one, the client does. A body that is refused, or that
 * breaks off after a successful status, comes back as a response with body_error set, while a
 * timeout or a cancelled transfer is a failure. Requests share the handle and reset it, so calls
 * on one client must not overlap.
 */
#include "support/http/https_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "support/http/reason_phrase.h"
#include "support/text/ascii_case.h"

namespace zuvo::http {
namespace {

// Read when libcurl names no default bundle, or names one that cannot be opened.
constexpr const char* fallback_ca_bundle = "/etc/ssl/certs/ca-certificates.crt";

// The first caller initialises libcurl for the process and concurrent callers wait for it. The
// outcome is kept, so a failure is reported again rather than retried.
bool global_init_ok() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

// The result points into `text` and must not outlive it. For " \t5\r\n" both searches stop at
// index 2, which gives a length of 1: "5". Text of nothing but white space gives an empty view.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// libcurl reads the proxy variables itself when it transfers; reading them here first turns an
// unusable value into a set-up failure instead of a failed request.
result<void> check_proxy_environment() {
    static constexpr const char* variables[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY",
                                                "all_proxy", "ALL_PROXY"};
    for (const char* name : variables) {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as unset.
        if (value == nullptr || *value == '\0') continue;
        CURLU* parsed = curl_url();
        if (parsed == nullptr) return fail("out of memory");
        // Guessing the scheme lets "proxy:3128" through as http. Unknown schemes are let through
        // the parser too, so that the list below decides and the message can name the scheme.
        const CURLUcode code = curl_url_set(parsed, CURLUPART_URL, value, CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME);
        char* scheme = nullptr;
        std::string scheme_text;
        if (code == CURLUE_OK && curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
            scheme_text = scheme;
            curl_free(scheme);
        }
        curl_url_cleanup(parsed);
        if (code != CURLUE_OK) {
            return fail(std::string("unusable proxy setting ") + name + ": " + curl_url_strerror(code));
        }
        static constexpr std::string_view proxy_schemes[] = {"http", "https", "socks4", "socks4a", "socks5", "socks5h"};
        if (std::find(std::begin(proxy_schemes), std::end(proxy_schemes), scheme_text) == std::end(proxy_schemes)) {
            return fail(std::string("unusable proxy setting ") + name + ": unsupported proxy scheme `" + scheme_text + "`");
        }
    }
    return {};
}

// Nothing when the file cannot be opened. An empty file gives an empty string instead, so it does
// not send create() on to the fallback bundle.
std::optional<std::string> read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

// Held by pointer, so moving a client leaves the handle, the options and the bundle where they
// are.
struct client::state {
    client_options options;
    CURL* handle = nullptr;
    std::string trusted_bundle;  // system bundle plus the loopback certificate, built once

    ~state() {
        if (handle != nullptr) curl_easy_cleanup(handle);
    }
};

namespace {

// The record of one request, which libcurl hands back to the callbacks as their user pointer. It
// borrows the response and the options, so both must outlive the transfer.
struct transfer {
    response* answer = nullptr;
    const get_options* options = nullptr;
    std::optional<std::size_t> expected_bytes;
    // Why this side stopped reading the body; the transfer is then aborted.
    std::optional<std::string> refused;

    bool cancelled() const { return options->cancel != nullptr && options->cancel->load(); }
};

// libcurl calls back from C frames: nothing may be thrown through them. Any count but the one
// given aborts the transfer.
constexpr std::size_t abort_transfer = 0;

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto* t = static_cast<transfer*>(user);
    try {
        const std::string_view line(data, size * count);
        // A status line. The status itself is not taken from here: exchange_once() asks libcurl
        // for it after the transfer.
        if (line.starts_with("HTTP/")) {
            // A new response begins (after a redirect or an interim answer): its headers replace the last.
            t->answer->headers.clear();
            t->expected_bytes.reset();
            return line.size();
        }
        const auto colon = line.find(':');
        // The blank line that ends the headers has no colon; it is accepted and not stored.
        if (colon == std::string_view::npos) return line.size();
        header h{std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))};
        // "Content-Length: 12" sets expected_bytes to 12. A value such as "12x", or one too large
        // for size_t, leaves expected_bytes as it was, though the header is still listed.
        if (text::equals_ignoring_ascii_case(h.name, "Content-Length")) {
            std::size_t value = 0;
            const auto* end = h.value.data() + h.value.size();
            if (auto [ptr, ec] = std::from_chars(h.value.data(), end, value); ec == std::errc{} && ptr == end) {
                t->expected_bytes = value;
            }
        }
        t->answer->headers.push_back(std::move(h));
        return line.size();
    } catch (...) {
        t->refused = "the response headers could not be held";
        return abort_transfer;
    }
}

// Why a body of `total_bytes` so far must not be read on, if it must not.
std::optional<std::string> body_refusal(const transfer& t, std::size_t total_bytes) {
    // The announced length is checked first, so that a body known to be too long is refused at its
    // first piece. With a limit of 100, an announced 500 is refused before anything is held; with
    // no length given, pieces of 60 and 50 bytes are refused at the second, since 110 > 100. A
    // body of exactly 100 bytes passes.
    const std::optional<std::size_t> limit = t.options->max_body_bytes;
    if (limit && t.expected_bytes && *t.expected_bytes > *limit) {
        return "the response body of " + std::to_string(*t.expected_bytes) + " bytes exceeds the limit of " +
               std::to_string(*limit) + " bytes";
    }
    if (t.expected_bytes && total_bytes > *t.expected_bytes) {
        return "the response body is longer than its Content-Length of " + std::to_string(*t.expected_bytes) + " bytes";
    }
    if (limit && total_bytes > *limit) {
        return "the response body exceeds the limit of " + std::to_string(*limit) + " bytes";
    }
    return std::nullopt;
}

// Grows the body in powers of two up to the limit, so that what is held never passes the limit
// however the body arrives.
void reserve_for(std::string& body, std::size_t needed_bytes, std::optional<std::size_t> limit) {
    if (needed_bytes <= body.capacity()) return;
    std::size_t wanted = std::bit_ceil(needed_bytes);
    // With a limit of 1000, a need of 300 reserves 512, and a need of 600 reserves 1000 instead of
    // 1024. The outer max keeps the result from falling below what is needed.
    if (limit) wanted = std::max(needed_bytes, std::min(wanted, *limit));
    body.reserve(wanted);
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto* t = static_cast<transfer*>(user);
    // Returning before `refused` is set leaves this a cancellation, not a body that could not be
    // read.
    if (t->cancelled()) return abort_transfer;
    const std::size_t bytes = size * count;
    try {
        std::string& body = t->answer->body;
        // Must come before the reserve and the append: a refused piece is not stored, and an
        // announced length beyond the limit never gets as far as reserving memory.
        if (auto refusal = body_refusal(*t, body.size() + bytes)) {
            t->refused = std::move(refusal);
            return abort_transfer;
        }
        if (body.empty() && t->expected_bytes) {
            // With the length known, one allocation can hold the whole body. A length that cannot
            // be reserved throws, and the catch below ends the transfer.
            body.reserve(*t->expected_bytes);
        } else {
            reserve_for(body, body.size() + bytes, t->options->max_body_bytes);
        }
        body.append(data, bytes);
        // Called after the append, so the count includes this piece. The total is empty when no
        // usable Content-Length came.
        if (t->options->on_progress) t->options->on_progress(body.size(), t->expected_bytes);
        return bytes;
    } catch (...) {
        t->refused = "the response body could not be held";
        return abort_transfer;
    }
}

// libcurl calls this while no data arrives as well, so a cancel is noticed during connecting or
// waiting, when on_body() is not running. A nonzero result aborts the transfer.
int on_transfer_info(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    return static_cast<transfer*>(user)->cancelled() ? 1 : 0;
}

}  // namespace

client::client(std::unique_ptr<state> s) : state_(std::move(s)) {}
// Defaulted here, where `state` is a complete type, as unique_ptr needs in order to destroy it. A
// client that was moved from has no state, and get() must not be called on it.
client::client(client&&) noexcept = default;
client& client::operator=(client&&) noexcept = default;
client::~client() = default;

result<client> client::create(client_options options) {
    if (!global_init_ok()) return fail("the HTTP library could not be initialised");
    if (auto proxies = check_proxy_environment(); !proxies) return proxies.failure();
    auto s = std::make_unique<state>();
    s->handle = curl_easy_init();
    if (s->handle == nullptr) return fail("the HTTP client could not be created");
    // A bundle given to libcurl as a blob takes the place of its default file, so the system's
    // certificates have to be in the same text. If no system bundle can be read, the text holds
    // just the given certificate.
    if (!options.loopback_trusted_pem.empty()) {
        const char* default_bundle = nullptr;
        curl_easy_getinfo(s->handle, CURLINFO_CAINFO, &default_bundle);
        auto system_bundle = read_file(default_bundle != nullptr ? default_bundle : fallback_ca_bundle);
        if (!system_bundle && default_bundle != nullptr) system_bundle = read_file(fallback_ca_bundle);
        // The line break in the middle keeps the two PEM texts apart when the system file does not
        // end in one.
        s->trusted_bundle = system_bundle.value_or("") + "\n" + options.loopback_trusted_pem + "\n";
    }
    s->options = std::move(options);
    return client(std::move(s));
}

namespace {

bool is_https(std::string_view url) {
    return url.size() >= 8 && text::equals_ignoring_ascii_case(url.substr(0, 8), "https://");
}

// Other 3xx codes, such as 304, are answers for the caller and not followed.
bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request's answer, and where it sends the client next when the client follows redirects
// itself.
struct exchange {
    response answer;
    std::optional<std::string> redirect_to;
};

// One request to `current`: `url` itself, or a redirect target of it (messages name `url`).
result<exchange> exchange_once(CURL* h, const client_options& o, const std::string& trusted_bundle,
                               const std::string& url, const std::string& current, const get_options& options,
                               const proxy_choice& choice, std::optional<long> timeout_ms) {
    // Exactly one side follows redirects. When this is true, libcurl's own following stays off
    // after the reset, and a 3xx answer comes back for get() to act on.
    const bool follow_here = static_cast<bool>(o.proxies);
    // Clears the last request's options, among them pointers to locals of a call that has
    // returned. Open connections survive a reset and can be reused.
    curl_easy_reset(h);

    exchange done;
    response& answer = done.answer;
    transfer t{&answer, &options, std::nullopt, std::nullopt};
    char error_text[CURL_ERROR_SIZE] = {};

    curl_slist* header_list = nullptr;
    for (const auto& entry : options.headers) {
        // "Name;" is libcurl's way of sending a header with an empty value.
        const std::string line = entry.value.empty() ? entry.name + ";" : entry.name + ": " + entry.value;
        header_list = curl_slist_append(header_list, line.c_str());
    }
    // libcurl keeps a pointer to the list rather than a copy, so the list has to live until the
    // transfer is over.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_guard(header_list, curl_slist_free_all);

    // Judged by the address the caller gave, not by `current`: a chain that began with HTTPS
    // allows nothing else at any later step.
    const bool secure = is_https(url);
    bool set_up = true;
    // One failed option is enough to make set_up false for good; it is checked once, before
    // anything is sent.
    const auto set = [&set_up](CURLcode code) { set_up = set_up && code == CURLE_OK; };
    set(curl_easy_setopt(h, CURLOPT_URL, current.c_str()));
    set(curl_easy_setopt(h, CURLOPT_HTTPGET, 1L));
    set(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text));
    set(curl_easy_setopt(h, CURLOPT_USERAGENT, o.user_agent.c_str()));
    set(curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list));
    set(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, secure ? "https" : "http,https"));
    if (!follow_here) {
        set(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L));
        set(curl_easy_setopt(h, CURLOPT_MAXREDIRS, o.max_redirects));
        // A secure request never continues over plain HTTP.
        set(curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https"));
    }
    set(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, o.accept_invalid_certificates ? 0L : 1L));
    set(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, o.accept_invalid_hostnames ? 0L : 2L));
    // Decided by `current`, so that where get() follows redirects, a step to another host goes
    // back to the default bundle.
    if (!trusted_bundle.empty() && is_loopback_url(current)) {
        curl_blob bundle{const_cast<char*>(trusted_bundle.data()), trusted_bundle.size(), CURL_BLOB_COPY};
        set(curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &bundle));
    }
    // Without a value, libcurl sets no limit on the length of the whole transfer.
    if (timeout_ms) set(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, *timeout_ms));
    set(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header));
    set(curl_easy_setopt(h, CURLOPT_HEADERDATA, &t));
    set(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body));
    set(curl_easy_setopt(h, CURLOPT_WRITEDATA, &t));
    set(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_transfer_info));
    set(curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t));
    set(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
    switch (choice.how) {
    case proxy_choice::way::environment:
        // No CURLOPT_NOPROXY, and CURLOPT_PROXY only for the one variable libcurl ignores on its
        // own (upper-case HTTP_PROXY, for plain-HTTP requests): libcurl applies the proxy
        // environment variables, NO_PROXY included.
        if (!is_https(current) && std::getenv("http_proxy") == nullptr) {
            // Reached only when lower-case http_proxy is unset; if it is set, even to nothing,
            // this variable is ignored.
            if (const char* upper = std::getenv("HTTP_PROXY"); upper != nullptr && *upper != '\0') {
                set(curl_easy_setopt(h, CURLOPT_PROXY, upper));
            }
        }
        break;
    case proxy_choice::way::direct:
        // An empty proxy is libcurl's "none", whatever the variables say.
        set(curl_easy_setopt(h, CURLOPT_PROXY, ""));
        break;
    case proxy_choice::way::proxy:
        // The lookup has applied its own exceptions already: NO_PROXY must not undo its answer.
        set(curl_easy_setopt(h, CURLOPT_PROXY, choice.proxy_url.c_str()));
        set(curl_easy_setopt(h, CURLOPT_NOPROXY, ""));
        break;
    }
    if (!set_up) return fail("the HTTP request could not be prepared");
    // A request cancelled before it starts ends here, with no connection made.
    if (t.cancelled()) return fail("the request for " + url + " was cancelled");

    // Blocks until the transfer ends, with the callbacks running inside this call. The status
    // stays 0 if no response arrived.
    const CURLcode code = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK) {
        // An abort from a callback looks like any other error code, so the reasons kept on this
        // side are asked first, the cancel before the refusal. A cancel that comes after a
        // complete transfer changes nothing.
        if (t.cancelled()) return fail("the request for " + url + " was cancelled");
        if (t.refused) {
            // This side stopped reading: an answer whose body could not be read, whatever its status.
            answer.body.clear();
            // clear() alone would keep the memory of what had been read.
            answer.body.shrink_to_fit();
            answer.body_error = "error decoding response body: " + *t.refused;
            answer.status = static_cast<int>(status);
            answer.reason = std::string(reason_phrase(answer.status));
            return done;
        }
        // The buffer holds the more specific message, but libcurl does not fill it for every
        // error.
        std::string detail = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
        const std::string message = "error sending request for url (" + url + "): " + detail;
        // A successful status whose body then broke off is an answer that could not be read,
        // not a missing answer.
        if (status < 200 || status > 299 || code == CURLE_OPERATION_TIMEDOUT) return fail(message);
        // What arrived stays in the body: a 200 answer that breaks off after 40 of 100 bytes keeps
        // the 40, with the error beside them.
        answer.body_error = "error decoding response body: " + detail;
    }
    answer.status = static_cast<int>(status);
    answer.reason = std::string(reason_phrase(answer.status));
    if (follow_here && code == CURLE_OK && is_redirect(status)) {
        char* target = nullptr;
        // libcurl gives the absolute address, with a relative Location already resolved. A
        // redirect status without a Location gives null here, and the 3xx answer itself goes to
        // the caller.
        if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target != nullptr) {
            // Copied because the string belongs to the handle, which the next exchange resets.
            done.redirect_to = std::string(target);
        }
    }
    return done;
}

}  // namespace

result<response> client::get(const std::string& url, const get_options& options) {
    const client_options& o = state_->options;
    // One exchange covers the whole redirect chain here, so the timeout does too.
    if (!o.proxies) {
        auto done =
            exchange_once(state_->handle, o, state_->trusted_bundle, url, url, options, proxy_choice{}, o.timeout_ms);
        if (!done) return done.failure();
        return std::move(done->answer);
    }
    // Each address of a redirect chain gets its own answer from the lookup: its host may be one
    // that the proxy settings send elsewhere. So redirects are followed here, as libcurl would.
    const bool secure = is_https(url);
    using clock = std::chrono::steady_clock;
    // One deadline for the whole chain, so that redirects do not each start the timeout afresh: of
    // 5000 ms, a first exchange of 4200 ms leaves about 800 for the second.
    const auto deadline =
        o.timeout_ms ? std::optional(clock::now() + std::chrono::milliseconds(*o.timeout_ms)) : std::nullopt;
    std::string current = url;
    for (long followed = 0;; ++followed) {
        std::optional<long> left_ms;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - clock::now());
            // To libcurl a timeout of 0 means none at all, so a deadline already passed becomes 1
            // ms.
            left_ms = std::max<long>(1, static_cast<long>(left.count()));
        }
        auto done =
            exchange_once(state_->handle, o, state_->trusted_bundle, url, current, options, o.proxies(current), left_ms);
        if (!done) return done.failure();
        if (!done->redirect_to) return std::move(done->answer);
        // `followed` counts the redirects taken before this one. With a maximum of 2, the third
        // redirect meets 2 >= 2 and fails; with 0, the first one does.
        if (followed >= o.max_redirects) {
            return fail("error sending request for url (" + url + "): Maximum (" + std::to_string(o.max_redirects) +
                        ") redirects followed");
        }
        // Checked before the next exchange, so nothing is sent to the plain address. A chain that
        // began with plain HTTP may move to HTTPS and back.
        if (secure && !is_https(*done->redirect_to)) {
            return fail("error sending request for url (" + url + "): a secure request was redirected to " +
                        *done->redirect_to);
        }
        // `url` stays as the caller gave it, for the messages and the HTTPS rule.
        current = std::move(*done->redirect_to);
    }
}

// libcurl's own parser picks out the host, so user info, port or path that merely contains
// "localhost" does not count. An address that cannot be parsed is not loopback.
bool is_loopback_url(std::string_view url) {
    CURLU* parsed = curl_url();
    if (parsed == nullptr) return false;
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> guard(parsed, curl_url_cleanup);
    const std::string text(url);
    if (curl_url_set(parsed, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return false;
    char* host_part = nullptr;
    if (curl_url_get(parsed, CURLUPART_HOST, &host_part, 0) != CURLUE_OK) return false;
    const std::string host = text::ascii_lowercase(host_part);
    curl_free(host_part);
    // The parser gives an IPv6 host with its brackets.
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8 in dotted form.
    if (!host.starts_with("127.")) return false;
    int parts = 0;
    std::size_t start = 0;
    while (start <= host.size()) {
        const std::size_t dot = host.find('.', start);
        const std::string_view part =
            std::string_view(host).substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        int value = -1;
        if (part.empty() || part.size() > 3 ||
            std::from_chars(part.data(), part.data() + part.size(), value).ptr != part.data() + part.size() ||
            value > 255) {
            return false;
        }
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    // Three or five numeric parts get through the loop but are not a dotted IPv4 address.
    return parts == 4;
}

}  // namespace zuvo::http
