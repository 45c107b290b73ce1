// The updater against a real HTTPS server on the loopback interface, trusted through the test
// certificate the way test builds trust theirs.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "helpers/loopback_urls.h"
#include "helpers/minisign_tool.h"
#include "helpers/temp_folder.h"
#include "src/update/check_for_update.h"
#include "src/update/download_update.h"
#include "src/update/updater_component.h"
#include "support/http/https_client.h"
#include "support/json/strict_json.h"

// POSIX leaves the declaration of this variable to the program. The server is spawned with it, so
// it inherits the environment as it stands after the proxy variables are removed.
extern char** environ;

namespace {

using namespace zuvo::update;

// One server, key, package and certificate serve the whole suite, because making them runs outside
// programs. The tests only read them, mostly through settings(), which returns a fresh value that
// a test may change without touching the others.
class https_update : public ::testing::Test {
protected:
    // The order matters: the key, package and certificate go into the folder, the server is given
    // their paths, and the origin is known only once the server has printed its port. A failed
    // ASSERT returns from here early and leaves the later pointers null, which the deletes in
    // TearDownTestSuite accept.
    static void SetUpTestSuite() {
        // The proxy variables of whoever runs the tests must not divert loopback requests.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            ::unsetenv(name);
        }
        folder = new zuvo::testing::temp_folder();
        key = new zuvo::testing::minisign_key(zuvo::testing::make_minisign_key(*folder, "publisher"));
        package = new std::string("MZ\x90 a setup program " + std::string(100000, 'z'));
        // The server is given the path of this file, while the same 100020 bytes stay in memory
        // for the download test to compare with what arrives.
        zuvo::testing::write_file(*folder / "package.exe", *package);
        signature = new std::string(zuvo::testing::minisign_sign(*folder, *key, *package, "version:3.0.0"));

        const std::string cert = (*folder / "cert.pem").string();
        const std::string private_key = (*folder / "key.pem").string();
        // The certificate is self-signed, so the same PEM serves as the server's certificate and
        // as the trust anchor given to the client. Clients match the host against subjectAltName,
        // hence both the name and the numeric address that the tests connect to. With -nodes the
        // key is stored unencrypted, so the server can load it without a passphrase.
        const std::string make_cert = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                                      "-subj /CN=localhost -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
                                      zuvo::testing::shell_quote(private_key) + " -out " + zuvo::testing::shell_quote(cert) +
                                      " >/dev/null 2>&1";
        // The tool's output is discarded, so the exit status is the only sign of failure here.
        ASSERT_EQ(std::system(make_cert.c_str()), 0);
        certificate = new std::string(zuvo::testing::read_file(cert));

        // Start the server with its stdout on a pipe, to read the port it listens on.
        int pipe_fds[2];
        ASSERT_EQ(::pipe(pipe_fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stdout becomes the write end of the pipe, and the child drops the read end,
        // which only the parent uses.
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        const std::string script = std::string(ZUVO_SOURCE_DIR) + "/tests/unit/update/https_test_server.py";
        const std::string package_path = (*folder / "package.exe").string();
        // The pointers are borrowed from the strings above, which must live until the spawn
        // returns. The null entry ends the list.
        const char* argv[] = {"python3", script.c_str(), cert.c_str(), private_key.c_str(), package_path.c_str(), nullptr};
        // posix_spawnp looks python3 up in PATH and returns an error number instead of setting
        // errno. A script that starts and then exits without a word passes here and is caught at
        // fgets.
        ASSERT_EQ(posix_spawnp(&server_pid, "python3", &actions, nullptr, const_cast<char**>(argv), environ), 0);
        // After this the parent gives up its own copy of the write end. If it kept it, a server
        // that died before printing would leave fgets waiting forever instead of seeing the end of
        // the file.
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_fds[1]);
        FILE* out = ::fdopen(pipe_fds[0], "r");
        char line[32] = {};
        // Blocks until the server has printed its line, so no test can run before the port is
        // known.
        ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
        // Closes the descriptor under the stream too, so pipe_fds[0] needs no close of its own.
        std::fclose(out);
        // The line must end in a newline, which is cut off here: "54321\n" gives an origin that
        // ends in ":54321".
        origin = new std::string("https://localhost:" + std::string(line, std::strlen(line) - 1));
    }

    static void TearDownTestSuite() {
        // The pid stays 0 if set-up stopped before the spawn, and kill with pid 0 would signal the
        // test's own process group. Waiting reaps the child and makes sure it is gone before the
        // folder it serves from is deleted.
        if (server_pid > 0) {
            ::kill(server_pid, SIGTERM);
            ::waitpid(server_pid, nullptr, 0);
        }
        delete origin;
        delete certificate;
        delete signature;
        delete package;
        delete key;
        delete folder;
    }

    // Settings of an installed 2.9.0 that asks the given endpoints in order. Needs the suite's
    // set-up to have finished, since it dereferences the key, certificate and origin.
    static update_settings settings(std::vector<std::string> endpoint_paths) {
        update_settings s;
        // A path is taken relative to the test server, while a full https URL passes unchanged, so
        // a test can also name a port where nobody answers.
        for (const auto& path : endpoint_paths) s.endpoints.push_back(path.starts_with("https://") ? path : *origin + path);
        s.public_key = key->public_key_text;
        s.current_version = "2.9.0";
        s.user_agent = updater_user_agent("updater", "2.9.0");
        s.product_name = "ZUVO";
        s.target = "windows";
        s.arch = "x86_64";
        s.installer_kind = "nsis";
        s.loopback_trusted_pem = *certificate;
        return s;
    }

    // Folds the three possible results into one string that a table row can hold. The result is
    // tested before the optional inside it, because only a successful result has an optional to
    // look at.
    static std::string outcome(const zuvo::result<std::optional<update_offer>>& checked) {
        if (!checked) return "error: " + checked.message();
        if (!*checked) return "nothing";
        return "offer " + (*checked)->version;
    }

    static inline zuvo::testing::temp_folder* folder = nullptr;
    static inline zuvo::testing::minisign_key* key = nullptr;
    static inline std::string* package = nullptr;
    static inline std::string* signature = nullptr;
    static inline std::string* certificate = nullptr;
    static inline std::string* origin = nullptr;
    static inline pid_t server_pid = 0;
};

// Nothing listens on the discard port of the loopback interface.
const std::string refused = "https://127.0.0.1:9/latest.json";

// The endpoints are asked in order until one settles the matter. A 204 settles it as "nothing"
// although the next endpoint has an offer, while a 404 passes the question on.
TEST_F(https_update, endpoint_answers) {
    struct row {
        std::vector<std::string> endpoints;
        std::string expected;
    };
    const row rows[] = {
        {{"/latest.json"}, "offer 3.0.0"},
        {{"/status/204", "/latest.json"}, "nothing"},
        {{"/status/404", "/latest.json"}, "offer 3.0.0"},
        {{"/status/404", "/status/404"}, "error: Could not fetch a valid release JSON from the remote"},
        {{"/redirect/latest.json"}, "offer 3.0.0"},
    };
    for (const auto& r : rows) EXPECT_EQ(outcome(check_for_update(settings(r.endpoints))), r.expected) << r.endpoints[0];

    // A successful status whose body breaks off fails at once; the next endpoint is not asked.
    const auto broken = check_for_update(settings({"/truncated", "/latest.json"}));
    // Stops the test on a success, which has no error message to examine below.
    ASSERT_FALSE(broken.ok());
    EXPECT_NE(broken.message().find("error decoding response body"), std::string::npos) << broken.message();

    // A transport error then a 404 fails with the transport error.
    const auto checked = check_for_update(settings({refused, "/status/404"}));
    ASSERT_FALSE(checked.ok());
    // The general message belongs to the case where every endpoint answered with a failing status.
    // Here the first endpoint's transport error must survive the 404 that comes after it, and its
    // text must still tell which address failed.
    EXPECT_NE(checked.message(), no_valid_manifest_message);
    EXPECT_NE(checked.message().find("127.0.0.1:9"), std::string::npos) << checked.message();
}

TEST_F(https_update, certificates_are_checked) {
    // Without the test certificate the server is not trusted; the flag turns the check off.
    auto untrusted = settings({"/latest.json"});
    untrusted.loopback_trusted_pem.clear();
    // Only the prefix is compared, as the rest of the text depends on the TLS library. The check
    // streamed after the expectation runs only when the expectation fails.
    EXPECT_TRUE(outcome(check_for_update(untrusted)).starts_with("error: ")) << outcome(check_for_update(untrusted));
    untrusted.accept_invalid_certificates = true;
    // The trusted certificate is still cleared, so this success can come only from the flag.
    EXPECT_EQ(outcome(check_for_update(untrusted)), "offer 3.0.0");
    // The certificate names 127.0.0.1 too.
    EXPECT_EQ(outcome(check_for_update(settings({"https://127.0.0.1:" + origin->substr(origin->rfind(':') + 1) + "/latest.json"}))),
              "offer 3.0.0");
}

// Uses the HTTP client directly with the updater's own options. The server answers /headers with a
// JSON object of the headers it received, which shows what really went over the wire.
TEST_F(https_update, request_headers) {
    auto made = zuvo::http::client::create(updater_client_options(settings({})));
    ASSERT_TRUE(made.ok()) << made.message();
    zuvo::http::get_options options;
    options.headers = with_accept_header({}, "application/json");
    auto answer = made->get(*origin + "/headers", options);
    ASSERT_TRUE(answer.ok()) << answer.message();
    ASSERT_EQ(answer->status, 200);
    EXPECT_EQ(answer->reason, "OK");
    EXPECT_EQ(answer->header_value("content-type"), std::optional<std::string>("application/json"));
    auto seen = zuvo::json::parse_strict_json(answer->body);
    ASSERT_TRUE(seen.ok());
    // Made from the name and version that settings() hands to updater_user_agent.
    EXPECT_EQ((*seen)["User-Agent"], "updater/2.9.0");
    EXPECT_EQ((*seen)["Accept"], "application/json");
}

TEST_F(https_update, download_verifies_or_reports_the_status) {
    auto checked = check_for_update(settings({"/latest.json"}));
    // Both levels are checked, because the next line dereferences the result and then the optional
    // in it.
    ASSERT_TRUE(checked.ok() && *checked) << outcome(checked);
    // A copy, so that the later steps can point it at other addresses while the rest of the offer
    // stays the same.
    update_offer offer = **checked;
    // The key is made anew for each run, so the signature made with it in set-up takes the place
    // of the one from the manifest.
    offer.signature = *signature;

    std::size_t last_received = 0;
    std::optional<std::size_t> expected;
    download_hooks hooks;
    // The counts are cumulative, so the last call must report the full package size. The lambda
    // writes to locals of this test, which outlive the download.
    hooks.on_progress = [&](std::size_t received, std::optional<std::size_t> total) {
        last_received = received;
        expected = total;
    };
    // The sessions are named only to reach the hooks parameter behind them; the calls below leave
    // both to their defaults.
    auto downloaded = download_update(offer, https_sessions(), hooks);
    ASSERT_TRUE(downloaded.ok()) << downloaded.message();
    EXPECT_EQ(*downloaded, *package);
    EXPECT_EQ(last_received, package->size());
    EXPECT_EQ(expected, std::optional<std::size_t>(package->size()));

    offer.package_url = *origin + "/status/404";
    // The signature still fits the package, so the failure comes from the status alone.
    EXPECT_EQ(download_update(offer).message(), "Download request failed with status: 404 Not Found");

    offer.package_url = *origin + "/truncated";
    EXPECT_NE(download_update(offer).message().find("error decoding response body"), std::string::npos);

    // Set before the download starts. The address and the signature are good again, so only the
    // cancellation can make this call fail.
    std::atomic<bool> cancel{true};
    offer.package_url = *origin + "/package.exe";
    EXPECT_FALSE(download_update(offer, https_sessions(), {nullptr, &cancel}).ok());
}

TEST_F(https_update, bodies_past_the_limit_or_their_length_are_not_read) {
    struct row {
        std::string path;
        std::string error;  // part of the body error; empty: the body is read whole
    };
    // The limit is 1 << 20, that is 1048576 bytes. The second row announces 2^40 bytes and is
    // refused with that number in the message; the third sends more than the 10 bytes it
    // announced.
    const row rows[] = {
        {"/endless", "exceeds the limit of 1048576 bytes"},
        {"/announced-huge", "of 1099511627776 bytes exceeds the limit of 1048576 bytes"},
        {"/overrun", "longer than its Content-Length of 10 bytes"},
        {"/latest.json", ""},
    };
    // One client serves all the rows, and the good path comes last, so a refused body must leave
    // the client usable for the next request.
    auto made = zuvo::http::client::create(updater_client_options(settings({})));
    ASSERT_TRUE(made.ok()) << made.message();
    for (const auto& r : rows) {
        zuvo::http::get_options options;
        options.max_body_bytes = 1 << 20;
        auto answer = made->get(*origin + r.path, options);
        // A refused body does not fail the request: get() still succeeds with the status, the
        // reason goes into body_error, and the body is left empty rather than cut short.
        ASSERT_TRUE(answer.ok()) << r.path << ": " << answer.message();
        EXPECT_EQ(answer->status, 200) << r.path;
        if (r.error.empty()) {
            EXPECT_FALSE(answer->body_error) << r.path << ": " << *answer->body_error;
            EXPECT_FALSE(answer->body.empty()) << r.path;
        } else {
            ASSERT_TRUE(answer->body_error) << r.path;
            EXPECT_NE(answer->body_error->find(r.error), std::string::npos) << r.path << ": " << *answer->body_error;
            EXPECT_TRUE(answer->body.empty()) << r.path;
        }
    }
    // The check fails at once on a manifest past its limit, as on one that broke off.
    auto endless = settings({"/endless", "/latest.json"});
    // The second endpoint has a valid offer, so an error here also shows that it was not asked.
    endless.manifest_max_bytes = 1 << 20;
    EXPECT_NE(outcome(check_for_update(endless)).find("exceeds the limit"), std::string::npos)
        << outcome(check_for_update(endless));
}

// A variable of this name stays set only while `scoped_variable` lives.
struct scoped_variable {
    // The final 1 makes setenv replace a value that is already there.
    scoped_variable(const char* n, const char* value) : name(n) { ::setenv(name, value, 1); }
    ~scoped_variable() { ::unsetenv(name); }
    // Only the pointer is kept, so the string must outlive the object; both uses pass literals.
    const char* name;
};

// The variables and the lookup disagree on purpose, so each row shows which of the two decided the
// route.
TEST_F(https_update, each_address_fetched_takes_the_route_its_lookup_gives) {
    // Nothing listens on the discard port: a request sent to this proxy gets no answer.
    const scoped_variable variable("https_proxy", "http://127.0.0.1:9");
    const scoped_variable exception("no_proxy", "localhost");
    struct row {
        zuvo::http::proxy_choice choice;
        bool answered;
    };
    const row rows[] = {
        // Direct, though the variable names a proxy.
        {{zuvo::http::proxy_choice::way::direct, {}}, true},
        // Through the proxy named, though no_proxy names the host: the lookup applied its own.
        {{zuvo::http::proxy_choice::way::proxy, "http://127.0.0.1:9"}, false},
        // The variables: no_proxy exempts localhost.
        {{zuvo::http::proxy_choice::way::environment, {}}, true},
    };
    for (const auto& r : rows) {
        std::vector<std::string> asked;
        auto options = updater_client_options(settings({}));
        // Records each URL before answering. The lambda refers to `asked` and to the row, and the
        // client that calls it is destroyed before either.
        options.proxies = [&](const std::string& url) {
            asked.push_back(url);
            return r.choice;
        };
        auto made = zuvo::http::client::create(options);
        // A proxy that does not answer is no obstacle to set-up; it shows only in the request.
        ASSERT_TRUE(made.ok()) << made.message();
        auto answer = made->get(*origin + "/redirect/latest.json");
        EXPECT_EQ(answer.ok(), r.answered) << r.choice.proxy_url << (answer.ok() ? "" : answer.message());
        if (answer.ok()) {
            EXPECT_EQ(answer->status, 200);
            EXPECT_NE(answer->body.find("3.0.0"), std::string::npos);
            // The redirect's target was looked up too.
            EXPECT_EQ(asked, (std::vector<std::string>{*origin + "/redirect/latest.json", *origin + "/latest.json"}));
        } else {
            // The first request got no answer, so there was no redirect to look up a second time.
            EXPECT_EQ(asked, std::vector<std::string>{*origin + "/redirect/latest.json"});
        }
    }
}

TEST_F(https_update, redirects_followed_for_a_lookup_keep_the_limit) {
    auto options = updater_client_options(settings({}));
    // With a lookup set, every hop asks for its own route, and the hops must still be counted
    // together. Each "/redirect" in the path costs one hop: one is within the limit, two are past
    // it.
    options.max_redirects = 1;
    options.proxies = [](const std::string&) { return zuvo::http::proxy_choice{zuvo::http::proxy_choice::way::direct, {}}; };
    auto made = zuvo::http::client::create(options);
    ASSERT_TRUE(made.ok()) << made.message();
    EXPECT_TRUE(made->get(*origin + "/redirect/latest.json").ok());
    auto twice = made->get(*origin + "/redirect/redirect/latest.json");
    ASSERT_FALSE(twice.ok());
    EXPECT_NE(twice.message().find("Maximum (1) redirects followed"), std::string::npos) << twice.message();
}

TEST(https_client, unusable_proxy_setting_fails_the_set_up) {
    ::setenv("HTTPS_PROXY", "gopher://proxy.invalid:70", 1);
    // The proxy variable is read and judged during set-up, so a scheme that cannot be used fails
    // here, before any request. The variable is removed before the first ASSERT, which would
    // otherwise return and leave it set for later tests.
    auto made = zuvo::http::client::create({});
    ::unsetenv("HTTPS_PROXY");
    ASSERT_FALSE(made.ok());
    EXPECT_NE(made.message().find("HTTPS_PROXY"), std::string::npos);
}

// Pure string checks on a table shared through a helper header; no server is needed.
TEST(https_client, loopback_hosts) {
    for (const auto& r : zuvo::testing::loopback_cases)
        EXPECT_EQ(zuvo::http::is_loopback_url(r.url), r.loopback) << r.url;
}

}  // namespace
