// The HTTPS client over WinHTTP against real servers on the loopback interface, which
// https_servers.py starts around this program and names in the environment.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include <vector>

#include "support/http/https_client.h"
#include "tests/helpers/loopback_urls.h"
#include "support/http/internet_settings_windows.h"

namespace {

using zuvo::http::client;
using zuvo::http::client_options;
using zuvo::http::get_options;

// An unset variable reads as empty, because building a std::string from a null pointer is
// undefined. The fixture relies on this to notice that the servers are not there.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The name is put together from the server's name: "HTTPS" reads ZUVO_TEST_HTTPS_PORT.
std::string port(const char* server) { return environment(("ZUVO_TEST_" + std::string(server) + "_PORT").c_str()); }
std::string https(const std::string& path) { return "https://localhost:" + port("HTTPS") + path; }
// A second HTTPS server, whose certificate is not covered by trust in the test certificate.
std::string other_https(const std::string& path) { return "https://localhost:" + port("OTHER_HTTPS") + path; }
std::string plain(const std::string& path) { return "http://127.0.0.1:" + port("HTTP") + path; }
// A server that accepts connections and never answers, for the timeout and cancellation tests.
std::string silent() { return "https://127.0.0.1:" + port("SILENT") + "/"; }

// Sets an environment variable for the life of this object (Windows reads the names without
// regard to case: HTTPS_PROXY is https_proxy too).
class scoped_variable {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the callers pass
    // string literals.
    scoped_variable(const char* name, const std::string& value) : name_(name) {
        ::SetEnvironmentVariableA(name, value.c_str());
    }
    // Removes the variable and does not bring back a value it had before.
    ~scoped_variable() { ::SetEnvironmentVariableA(name_, nullptr); }
    // A copy would remove the variable while the other object still counts on it.
    scoped_variable(const scoped_variable&) = delete;
    scoped_variable& operator=(const scoped_variable&) = delete;

private:
    const char* name_;
};

// The usual starting point for a test's options. Trust in the PEM certificate covers loopback
// hosts only, which certificates_are_checked confirms with a host of another kind.
client_options trusting_test_certificate() {
    client_options o;
    o.user_agent = "winhttp-test/1.0";
    o.loopback_trusted_pem = environment("ZUVO_TEST_TRUSTED_PEM");
    return o;
}

// Creates a client or ends the whole run, since no test could go on without one. The EXPECT comes
// first so that the reason is printed before the abort. Proxy settings already matter in create,
// so a test must set them before calling this.
client make(client_options options) {
    auto made = client::create(std::move(options));
    EXPECT_TRUE(made.ok()) << made.message();
    if (!made) std::abort();
    return std::move(*made);
}

// "status <code>: <body>", "status <code>, body error: <text>" or "error: <message>".
std::string outcome(const zuvo::result<zuvo::http::response>& answer) {
    if (!answer) return "error: " + answer.message();
    // A body error is looked at before the body, so an answer that broke off is never reported as
    // a complete one.
    if (answer->body_error) return "status " + std::to_string(answer->status) + ", body error: " + *answer->body_error;
    return "status " + std::to_string(answer->status) + ": " + answer->body;
}

// The CONNECT targets the proxy has been asked for so far.
std::string proxy_log() {
    // Uses a client of its own, so it must be called while no proxy variable is set; otherwise
    // this request could itself pass through the proxy and add to the log being read.
    auto answer = make(trusting_test_certificate()).get(https("/proxy-log"));
    return answer ? answer->body : "unreadable: " + answer.message();
}

class https_client : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp skips the test body, so without the servers each test of this
    // fixture fails with this one hint. Tests that need no server belong to https_client_set_up
    // instead.
    void SetUp() override { ASSERT_FALSE(port("HTTPS").empty()) << "run through https_servers.py"; }
};

TEST_F(https_client, bodies_are_read_whole_or_refused_past_their_limits) {
    struct row {
        std::string path;
        std::string expected;  // the start of the outcome
        // Shows that a body is refused early and not after being collected: the announced
        // 1099511627776 bytes are turned down from the length alone, with 0 bytes seen, and the
        // overrun body stops at its announced 10.
        std::size_t most_bytes_held;  // the most the progress callback may see
    };
    // 1 << 20 is 1048576, the number that the expected messages spell out; change them together.
    const std::size_t limit = 1 << 20;
    const row rows[] = {
        {"/hello", "status 200: hello from the loopback server", 30},
        {"/endless", "status 200, body error: error decoding response body: the response body exceeds the limit of 1048576 bytes", limit},
        {"/announced-huge",
         "status 200, body error: error decoding response body: the response body of 1099511627776 bytes exceeds the limit of 1048576 bytes",
         0},
        {"/overrun", "status 200, body error: error decoding response body: the response body is longer than its Content-Length of 10 bytes", 10},
        {"/truncated", "status 200, body error: error decoding response body: ", 1000},
        {"/status/404", "status 404: ", 0},
    };
    // One client serves all the rows, so a body broken off in one row must not disturb the
    // requests after it.
    client c = make(trusting_test_certificate());
    for (const auto& r : rows) {
        std::size_t most_seen = 0;
        std::optional<std::size_t> announced;
        get_options options;
        options.max_body_bytes = limit;
        options.on_progress = [&](std::size_t received, std::optional<std::size_t> expected) {
            // Keeps the peak, so a single report above the row's bound is enough to fail it.
            most_seen = std::max(most_seen, received);
            announced = expected;
        };
        auto answer = c.get(https(r.path), options);
        EXPECT_TRUE(outcome(answer).starts_with(r.expected)) << r.path << ": " << outcome(answer);
        EXPECT_LE(most_seen, r.most_bytes_held) << r.path;
        if (answer && answer->body_error) {
            // A body given up for its size is handed back empty. One that the server cut short may
            // keep the part that arrived.
            EXPECT_TRUE(answer->body.empty() || r.path == "/truncated") << r.path;
        }
        if (r.path == "/hello") {
            // Progress must end at exactly the full size. "hello from the loopback server" is 30
            // bytes, which is also the row's bound and the announced length.
            EXPECT_EQ(most_seen, answer->body.size());
            EXPECT_EQ(announced, std::optional<std::size_t>(answer->body.size()));
        }
    }
    // Without a limit the endless body is read to its end.
    auto whole = c.get(https("/endless"));
    ASSERT_TRUE(whole.ok()) << whole.message();
    // 8 << 20 is 8388608 bytes, eight times the limit used above, so the same path serves both the
    // refusal and the full read.
    EXPECT_EQ(whole->body.size(), std::size_t{8} << 20);
    EXPECT_FALSE(whole->body_error);
}

TEST_F(https_client, the_deadline_covers_the_whole_request) {
    struct row {
        std::string url;
        std::string why;
    };
    const row rows[] = {
        {silent(), "accepts the connection and never answers"},
        {https("/stall"), "sends its headers, then part of the body, then nothing"},
    };
    client_options o = trusting_test_certificate();
    // Long enough for a connection on the loopback interface and short enough to keep the test
    // quick. The number appears again in the expected message.
    o.timeout_ms = 1500;
    client c = make(o);
    for (const auto& r : rows) {
        const std::string seen = outcome(c.get(r.url));
        // The stalled body ends as a failed request, not as a status with a body error, although
        // its headers had already arrived.
        EXPECT_EQ(seen, "error: error sending request for url (" + r.url + "): the operation timed out after 1500 milliseconds")
            << r.why;
    }
}

TEST_F(https_client, a_cancelled_request_fails) {
    client c = make(trusting_test_certificate());
    // The request and the thread both refer to this flag by address, so it must outlive them.
    std::atomic<bool> cancel{false};
    get_options options;
    options.cancel = &cancel;
    std::thread canceller([&cancel] {
        // The pause gives the request time to get under way. The silent server never answers, so
        // the request cannot finish on its own before the flag is set.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    const std::string seen = outcome(c.get(silent(), options));
    // The thread must be joined before it is destroyed, or the program would be terminated. The
    // flag stays true afterwards, which the second request depends on.
    canceller.join();
    EXPECT_EQ(seen, "error: the request for " + silent() + " was cancelled");
    // Set before the request, it stops the request before it starts.
    EXPECT_EQ(outcome(c.get(https("/hello"), options)), "error: the request for " + https("/hello") + " was cancelled");
}

// A refusal for the certificate: WinHTTP names the failed check where it can (Windows); Wine
// reports only that the TLS connection failed.
bool is_certificate_refusal(const std::string& seen, const std::string& url) {
    // The prefix includes the URL, so the refusal has to be for the address asked for. After it,
    // either a text about the certificate or exactly the general TLS message is accepted; a failed
    // connection, for instance, does not count as a refusal.
    const std::string prefix = "error: error sending request for url (" + url + "): ";
    return seen.starts_with(prefix + "the server's certificate") || seen == prefix + "the TLS connection could not be secured";
}

TEST_F(https_client, certificates_are_checked) {
    // A made-up host that is reached only through the proxy, which gives the test a host that is
    // not a loopback one without leaving the machine.
    const std::string through_proxy = "https://zuvo-test.example/hello";
    struct row {
        std::string url;
        bool trust_test_certificate;
        bool accept_invalid_certificates;
        bool use_proxy;
        bool accepted;
    };
    const row rows[] = {
        {https("/hello"), true, false, false, true},
        // By address too, in the forms that name resolution reads.
        {"https://127.0.0.1:" + port("HTTPS") + "/hello", true, false, false, true},
        {"https://127.1:" + port("HTTPS") + "/hello", true, false, false, true},
        // The system's store does not hold the test certificate.
        {https("/hello"), false, false, false, false},
        {https("/hello"), false, true, false, true},
        // Trust in the test certificate is not trust in any certificate.
        {other_https("/hello"), true, false, false, false},
        {other_https("/hello"), false, false, false, false},
        {other_https("/hello"), false, true, false, true},
        // The test certificate names this host too, but the host is not a loopback one.
        {through_proxy, true, false, true, false},
        {through_proxy, true, true, true, true},
    };
    for (const auto& r : rows) {
        client_options o = trusting_test_certificate();
        // With no PEM text there is no extra trust, and only the system's store decides.
        if (!r.trust_test_certificate) o.loopback_trusted_pem.clear();
        o.accept_invalid_certificates = r.accept_invalid_certificates;
        // Lives until the end of the loop's pass, so the variable covers both creating the client
        // and the request, and is gone before the next row and before the proxy log is read.
        std::optional<scoped_variable> proxy;
        if (r.use_proxy) proxy.emplace("HTTPS_PROXY", "http://127.0.0.1:" + port("PROXY"));
        const std::string seen = outcome(make(o).get(r.url));
        // An accepted row must bring the full answer, and a refused one must fail for its
        // certificate and not for some other reason.
        const bool as_expected = r.accepted ? seen == "status 200: hello from the loopback server" : is_certificate_refusal(seen, r.url);
        EXPECT_TRUE(as_expected) << r.url << " trusting " << r.trust_test_certificate << ", accepting "
                                 << r.accept_invalid_certificates << ": " << seen;
    }
    // Confirms that the rows for the made-up host really went through the proxy, as a CONNECT to
    // port 443.
    EXPECT_NE(proxy_log().find("\"zuvo-test.example:443\""), std::string::npos) << proxy_log();
}

TEST_F(https_client, redirects_are_followed_within_the_rules) {
    struct row {
        std::string url;
        // The most redirects that may be followed: /hops/3 arrives with 3 and fails with 2, and 0
        // fails on the first one. With -1 all 30 hops of /hops/30 are followed.
        long max_redirects;
        std::string expected;  // the start of the outcome
    };
    const std::string arrived = "status 200: arrived";
    const std::string hello = "status 200: hello from the loopback server";
    // The error names the URL first asked for, even when a later hop is the one refused; the rest
    // of the message then tells about that hop.
    const auto refused = [](const std::string& url) { return "error: error sending request for url (" + url + "): "; };
    const row rows[] = {
        {https("/hops/3"), 10, arrived},
        {https("/hops/3"), 3, arrived},
        {https("/hops/3"), 2, refused(https("/hops/3")) + "Maximum (2) redirects followed"},
        {https("/hops/1"), 0, refused(https("/hops/1")) + "Maximum (0) redirects followed"},
        {https("/hops/30"), -1, arrived},
        {https("/to?/hello"), 10, hello},
        {https("/to?./sub/../hello"), 10, hello},
        {https("/to?//localhost:" + port("HTTPS") + "/hello"), 10, hello},
        {https("/moved/301?/hello"), 10, hello},
        {https("/moved/303?/hello"), 10, hello},
        {https("/moved/307?/hello"), 10, hello},
        {https("/moved/308?/hello"), 10, hello},
        // Not a redirect, or one that names no place: the answer itself.
        {https("/moved/304?/hello"), 10, "status 304: "},
        {https("/status/302"), 10, "status 302: "},
        // A secure request never continues over plain HTTP; a plain one may become secure.
        {https("/to?" + plain("/hello")), 10, refused(https("/to?" + plain("/hello"))) + "the redirect to " + plain("/hello") + " is not allowed"},
        {plain("/to?" + https("/hello")), 10, hello},
        {https("/to?ftp://localhost/hello"), 10, refused(https("/to?ftp://localhost/hello")) + "the redirect to ftp://localhost/hello is not allowed"},
        // Each hop's certificate is judged for its own host.
        {https("/to?" + other_https("/hello")), 10, refused(https("/to?" + other_https("/hello"))) + "the "},
    };
    for (const auto& r : rows) {
        // The limit belongs to the client's options, so each row needs a client of its own.
        client_options o = trusting_test_certificate();
        o.max_redirects = r.max_redirects;
        const std::string seen = outcome(make(o).get(r.url));
        // Comparing only the start lets the last row end in "the ", which fits both wordings of a
        // certificate refusal: "the server's certificate" and "the TLS connection could not be
        // secured".
        EXPECT_TRUE(seen.starts_with(r.expected)) << r.url << " (" << r.max_redirects << "): " << seen;
    }
}

TEST_F(https_client, request_headers_and_the_answer_headers) {
    client c = make(trusting_test_certificate());
    get_options options;
    options.headers = {{"X-Trip", "Lisbon"}, {"Accept", "application/json"}};
    auto answer = c.get(https("/headers"), options);
    ASSERT_TRUE(answer.ok()) << answer.message();
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->reason, "OK");
    // The lookup ignores case, and an absent header gives an empty optional, not an empty text.
    EXPECT_EQ(answer->header_value("CONTENT-TYPE"), std::optional<std::string>("text/plain"));
    EXPECT_EQ(answer->header_value("X-Absent"), std::nullopt);
    // The server sends the request's headers back in the body as quoted names and values, so
    // searching the body shows what was really sent.
    for (const char* sent : {R"("User-Agent": "winhttp-test/1.0")", R"("X-Trip": "Lisbon")", R"("Accept": "application/json")"}) {
        EXPECT_NE(answer->body.find(sent), std::string::npos) << sent << " in " << answer->body;
    }
    // Without an Accept header of the caller's, any type is accepted.
    auto plain_answer = c.get(https("/headers"));
    ASSERT_TRUE(plain_answer.ok()) << plain_answer.message();
    EXPECT_NE(plain_answer->body.find(R"("Accept": "*/*")"), std::string::npos) << plain_answer->body;
}

TEST_F(https_client, transport_failures_are_errors) {
    struct row {
        std::string url;
        std::string expected;
    };
    // Nothing listens on the discard port of the loopback interface.
    const row rows[] = {
        {"https://127.0.0.1:9/x", "error: error sending request for url (https://127.0.0.1:9/x): could not connect to the server"},
        {"ftp://localhost/x", "error: error sending request for url (ftp://localhost/x): not an absolute http or https URL: ftp://localhost/x"},
        {"not a url", "error: error sending request for url (not a url): not an absolute http or https URL: not a url"},
    };
    client c = make(trusting_test_certificate());
    // The whole message is compared. The last two rows are refused when the URL is read, so they
    // name the reason twice over: once as the request's URL and once as the text that is not an
    // http or https one.
    for (const auto& r : rows) EXPECT_EQ(outcome(c.get(r.url)), r.expected) << r.url;
}

TEST_F(https_client, the_proxy_variables_are_used) {
    const std::string proxy = "http://127.0.0.1:" + port("PROXY");
    // The quotes on both sides make the search match a whole log entry, so a port that merely
    // begins with the same digits is not counted.
    const std::string target = "\"localhost:" + port("HTTPS") + "\"";
    // Counts the log entries for the test server. The log keeps growing while the proxy runs, so
    // only the difference between two counts says something about one request.
    const auto times_proxied = [&target] {
        const std::string log = proxy_log();
        std::size_t count = 0;
        for (auto at = log.find(target); at != std::string::npos; at = log.find(target, at + 1)) ++count;
        return count;
    };
    struct row {
        std::vector<std::pair<const char*, std::string>> variables;
        bool through_proxy;
    };
    // NO_PROXY is a list whose entries may have a blank after the comma. An entry has to match a
    // whole name: "calhost" is only the tail of "localhost", so that request still uses the proxy,
    // while "*" exempts every host.
    const row rows[] = {
        {{{"HTTPS_PROXY", proxy}}, true},
        {{{"ALL_PROXY", proxy}}, true},
        {{{"HTTPS_PROXY", proxy}, {"NO_PROXY", "example.com, localhost"}}, false},
        {{{"HTTPS_PROXY", proxy}, {"NO_PROXY", "*"}}, false},
        {{{"HTTPS_PROXY", proxy}, {"NO_PROXY", "calhost"}}, true},
        {{{"HTTP_PROXY", proxy}}, false},  // for plain-HTTP requests only
    };
    for (const auto& r : rows) {
        const std::size_t before = times_proxied();
        // The variables are held by pointer because scoped_variable can be neither copied nor
        // moved, which a growing vector would require.
        std::vector<std::unique_ptr<scoped_variable>> set;
        for (const auto& [name, value] : r.variables) set.push_back(std::make_unique<scoped_variable>(name, value));
        const std::string seen = outcome(make(trusting_test_certificate()).get(https("/hello")));
        // Cleared before the second count, because times_proxied makes a request of its own that
        // must not go through the proxy.
        set.clear();
        EXPECT_EQ(seen, "status 200: hello from the loopback server") << r.variables[0].first;
        // The answer is the same with or without the proxy, so the count is what tells the two
        // apart: one more entry when the proxy was used, none otherwise.
        EXPECT_EQ(times_proxied(), before + (r.through_proxy ? 1 : 0)) << r.variables.back().first << "=" << r.variables.back().second;
    }
}

TEST(https_client_set_up, unusable_proxy_settings_fail_the_set_up) {
    struct row {
        std::string value;
        std::string expected;
    };
    const row rows[] = {
        {"gopher://proxy.invalid:70", "unusable proxy setting HTTPS_PROXY: unsupported proxy scheme `gopher`"},
        {"socks5://127.0.0.1:1080", "unusable proxy setting HTTPS_PROXY: unsupported proxy scheme `socks5`"},
        {"http://proxy.invalid:99999", "unusable proxy setting HTTPS_PROXY: invalid proxy port `99999`"},
        {"http://:8080", "unusable proxy setting HTTPS_PROXY: no proxy host"},
    };
    for (const auto& r : rows) {
        scoped_variable proxy("HTTPS_PROXY", r.value);
        // No request is made: a bad setting must already stop create, and not be ignored in favour
        // of a direct connection.
        auto made = client::create({});
        ASSERT_FALSE(made.ok()) << r.value;
        EXPECT_EQ(made.message(), r.expected);
    }
    client_options o;
    o.loopback_trusted_pem = "not a certificate";
    // The loop's last proxy variable is gone by now, so the certificate text is what makes create
    // fail.
    EXPECT_EQ(client::create(o).message(), "the certificate trusted for loopback hosts is not a PEM certificate");
}

TEST(https_client_set_up, loopback_hosts) {
    // The shared table is copied, so the rows added here stay out of the other tests that use it.
    std::vector<zuvo::testing::loopback_case> rows = zuvo::testing::loopback_cases;
    // The client's own URL reader takes every IPv4 form the URL standard does.
    rows.insert(rows.end(), {{"https://0x7f.1/", true},
                             {"https://2130706433/", true},
                             {"https://127.0.0.1.example/", false},
                             {"https://1.2.3.4.5/", false}});
    // 0x7f.1 and 2130706433, which is 0x7F000001, are both ways to write 127.0.0.1. With
    // ".example" behind it the address becomes an ordinary host name, and five parts do not make
    // an IPv4 address.
    for (const auto& r : rows) EXPECT_EQ(zuvo::http::is_loopback_url(r.url), r.loopback) << r.url;
}

}  // namespace

namespace {

// The current user's Internet Settings values, set for the life of this object and then removed.
class scoped_internet_settings {
public:
    // Writes to the real settings of the user who runs the tests. The text sizes include the
    // closing NUL, as REG_SZ values require, and ProxyEnable is needed for ProxyServer to be in
    // force.
    scoped_internet_settings(const std::string& proxy_server, const std::string& proxy_override) {
        ::RegCreateKeyExA(HKEY_CURRENT_USER, key_path, 0, nullptr, 0, KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key_, nullptr);
        const DWORD enable = 1;
        ::RegSetValueExA(key_, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enable), sizeof enable);
        ::RegSetValueExA(key_, "ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(proxy_server.c_str()),
                         static_cast<DWORD>(proxy_server.size() + 1));
        ::RegSetValueExA(key_, "ProxyOverride", 0, REG_SZ, reinterpret_cast<const BYTE*>(proxy_override.c_str()),
                         static_cast<DWORD>(proxy_override.size() + 1));
    }
    // Deletes the three values and leaves the key itself. Values that were there before are
    // replaced by the constructor and not brought back.
    ~scoped_internet_settings() {
        for (const char* name : {"ProxyEnable", "ProxyServer", "ProxyOverride"}) ::RegDeleteValueA(key_, name);
        ::RegCloseKey(key_);
    }
    // A copy would delete the values early and close the same key twice.
    scoped_internet_settings(const scoped_internet_settings&) = delete;
    scoped_internet_settings& operator=(const scoped_internet_settings&) = delete;

private:
    static constexpr const char* key_path = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    // Kept open from the constructor to the destructor, which deletes the values through it; the
    // access rights asked for there must therefore allow setting values.
    HKEY key_ = nullptr;
};

TEST_F(https_client, the_internet_settings_proxy_is_used) {
    const std::string proxy = "127.0.0.1:" + port("PROXY");
    struct row {
        std::string proxy_server;
        std::string proxy_override;
        bool through_proxy;
    };
    // A server entry may be one address for all schemes or a list by scheme. In the second row the
    // http entry points to port 9, where nothing listens, so picking the wrong entry fails. In the
    // overrides, <local> exempts only hosts without a dot.
    const row rows[] = {
        {proxy, "", true},
        {"http=127.0.0.1:9;https=" + proxy, "", true},
        {"http=" + proxy, "", false},  // for plain-HTTP requests only
        {proxy, "*.example", false},
        {proxy, "localhost;*.invalid", true},
        {proxy, "<local>", true},  // the host has dots
    };
    const std::string url = "https://zuvo-test.example/hello";
    for (const auto& r : rows) {
        // Must come before the client is created and last until its request is done; the values
        // are removed at the end of each pass.
        scoped_internet_settings settings(r.proxy_server, r.proxy_override);
        client_options o = trusting_test_certificate();
        o.accept_invalid_certificates = true;  // the host is not a loopback one
        const std::string seen = outcome(make(o).get(url));
        // Without the proxy the made-up host name does not resolve.
        EXPECT_EQ(seen.starts_with("status 200: hello"), r.through_proxy) << r.proxy_server << " / " << r.proxy_override << ": " << seen;
    }
    {
        // The block ends the settings' life before the final check, which needs them gone. The
        // value has a port but no host, and the error names ProxyServer as its source, where the
        // variables' errors name HTTPS_PROXY.
        scoped_internet_settings settings("http://:0", "");
        EXPECT_EQ(client::create({}).message(), "unusable proxy setting ProxyServer: no proxy host");
    }
    // Once the values are gone, nothing is proxied.
    EXPECT_EQ(outcome(make(trusting_test_certificate()).get(https("/hello"))), "status 200: hello from the loopback server");
}

TEST(https_client_set_up, wildcard_patterns) {
    struct row {
        std::string pattern;
        std::string host;
        bool matches;
    };
    const row rows[] = {
        {"*.example", "zuvo-test.example", true}, {"*.example", "example", false},  {"10.*", "10.1.2.3", true},
        {"10.*", "110.1.2.3", false},             {"HOST", "host", true},            {"h*t", "host", true},
        {"h*t", "hosts", false},                  {"*", "anything", true},           {"a*b*c", "aXbYbZc", true},
    };
    for (const auto& r : rows) EXPECT_EQ(zuvo::http::matches_wildcard(r.pattern, r.host), r.matches) << r.pattern << " " << r.host;
}

}  // namespace

