#include "src/update/check_for_update.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripted_http.h"

namespace {

using namespace zuvo::update;
using zuvo::testing::scripted_http;

// Target, architecture and installer kind together form the platform key "windows-x86_64-nsis".
// Offers are compared with the current version, 2.9.0, unless a test changes it.
update_settings windows_settings(std::vector<std::string> endpoints) {
    update_settings s;
    s.endpoints = std::move(endpoints);
    s.current_version = "2.9.0";
    s.user_agent = "updater/2.9.0";
    s.product_name = "ZUVO";
    s.target = "windows";
    s.arch = "x86_64";
    s.installer_kind = "nsis";
    s.current_arguments = {"C:\\Program Files\\ZUVO\\zuvo-desktop.exe"};
    return s;
}

// Builds the flat form of a manifest, with url and signature at the top level and no platforms
// object. The arguments are pasted in without escaping, so they must not contain quotes or
// backslashes.
std::string manifest(const std::string& version, const std::string& url = "https://h/p.exe") {
    return R"({"version":")" + version + R"(","url":")" + url + R"(","signature":"c2ln"})";
}

const std::string first = "https://one.example/latest.json";
const std::string second = "https://two.example/latest.json";

TEST(check_for_update, endpoint_loop) {
    using zuvo::fail;
    struct row {
        std::string name;
        std::vector<std::pair<std::string, zuvo::result<zuvo::http::response>>> answers;
        std::string expected;  // "offer <version> <url>", "nothing", or "error: <text>"
        std::size_t requests;
    };
    const auto ok = [](int status, std::string body = {}) { return zuvo::result<zuvo::http::response>(scripted_http::answer(status, std::move(body))); };
    const auto transport = [](std::string text) { return zuvo::result<zuvo::http::response>(fail(std::move(text))); };
    const row rows[] = {
        {"first offers", {{first, ok(200, manifest("3.0.0", "https://h/1.exe"))}}, "offer 3.0.0 https://h/1.exe", 1},
        {"204 first means nothing although the second offers",
         {{first, ok(204)}, {second, ok(200, manifest("3.0.0"))}}, "nothing", 1},
        {"404 then valid gives the second",
         {{first, ok(404)}, {second, ok(200, manifest("3.0.0", "https://h/2.exe"))}}, "offer 3.0.0 https://h/2.exe", 2},
        {"transport error then 404 fails with the transport error",
         {{first, transport("connection refused")}, {second, ok(404)}}, "error: connection refused", 2},
        {"404 then transport error", {{first, ok(404)}, {second, transport("tls failure")}}, "error: tls failure", 2},
        {"two 404s", {{first, ok(404)}, {second, ok(404)}}, "error: Could not fetch a valid release JSON from the remote", 2},
        {"transport error then 204 forgets the error", {{first, transport("refused")}, {second, ok(204)}}, "nothing", 2},
        {"two transport errors keep the last", {{first, transport("a")}, {second, transport("b")}}, "error: b", 2},
        {"a 2xx body that is not JSON fails at once", {{first, ok(200, "<html>")}, {second, ok(200, manifest("3.0.0"))}},
         "error:*", 1},
        {"201 with a manifest counts", {{first, ok(201, manifest("3.0.0"))}}, "offer 3.0.0 https://h/p.exe", 1},
        {"invalid manifest then valid", {{first, ok(200, R"({"version":"3.0.0","url":"https://h/p"})")},
                                         {second, ok(200, manifest("3.1.0"))}}, "offer 3.1.0 https://h/p.exe", 2},
        {"invalid manifest is remembered", {{first, ok(200, R"({"version":"3.0.0","url":"https://h/p"})")}, {second, ok(500)}},
         "error: the `signature` field was not set on the updater response", 2},
        {"an entry without signature makes the manifest invalid; the next is asked",
         {{first, ok(200, R"({"version":"3.0.0","platforms":{"windows-x86_64-nsis":{"url":"https://h/x"}}})")},
          {second, ok(200, manifest("3.0.0", "https://h/2.exe"))}}, "offer 3.0.0 https://h/2.exe", 2},
        {"a later valid manifest forgets the error", {{first, transport("refused")}, {second, ok(200, manifest("3.0.0"))}},
         "offer 3.0.0 https://h/p.exe", 2},
        {"same version", {{first, ok(200, manifest("2.9.0"))}}, "nothing", 1},
        {"lower version", {{first, ok(200, manifest("2.8.0"))}}, "nothing", 1},
        {"pre-release of the same version", {{first, ok(200, manifest("2.9.0-beta.1"))}}, "nothing", 1},
        {"leading v", {{first, ok(200, manifest("v3.0.0"))}}, "offer 3.0.0 https://h/p.exe", 1},
        {"3xx is not a manifest", {{first, ok(304)}, {second, ok(404)}}, "error: Could not fetch a valid release JSON from the remote", 2},
    };
    for (const auto& r : rows) {
        scripted_http http;
        for (const auto& [url, answer] : r.answers) http.answers.emplace(url, answer);
        auto checked = check_for_update(windows_settings({first, second}), http.sessions());
        std::string got;
        if (!checked) got = "error: " + checked.message();
        else if (!*checked) got = "nothing";
        else got = "offer " + (*checked)->version + " " + (*checked)->package_url;
        if (r.expected == "error:*") {
            EXPECT_TRUE(got.starts_with("error: ")) << r.name << ": " << got;
        } else {
            EXPECT_EQ(got, r.expected) << r.name;
        }
        EXPECT_EQ(http.requests.size(), r.requests) << r.name;
    }
}

TEST(check_for_update, request_carries_filled_url_accept_and_user_agent) {
    scripted_http http;
    const std::string filled = "https://h/windows/x86_64/2.9.0%2B7/nsis?k=nsis";
    http.answers.emplace(filled, scripted_http::answer(204));
    auto settings = windows_settings({"https://h/{{target}}/%7B%7Barch%7D%7D/{{current_version}}/{{bundle_type}}?k={{bundle_type}}"});
    settings.current_version = "2.9.0+7";
    auto checked = check_for_update(settings, http.sessions());
    ASSERT_TRUE(checked.ok()) << checked.message();
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].url, filled);
    ASSERT_EQ(http.requests[0].headers.size(), 1u);
    EXPECT_EQ(http.requests[0].headers[0].name, "Accept");
    EXPECT_EQ(http.requests[0].headers[0].value, "application/json");
    EXPECT_EQ(http.requests[0].options.user_agent, "updater/2.9.0");
    EXPECT_FALSE(http.requests[0].options.accept_invalid_certificates);
    EXPECT_FALSE(http.requests[0].options.accept_invalid_hostnames);

    // An Accept header of the settings' own is kept, in any letter case, and no second is added.
    settings.extra_headers = {{"accept", "text/plain"}};
    http.requests.clear();
    ASSERT_TRUE(check_for_update(settings, http.sessions()).ok());
    ASSERT_EQ(http.requests[0].headers.size(), 1u);
    EXPECT_EQ(http.requests[0].headers[0].value, "text/plain");
}

TEST(check_for_update, template_variables_in_a_configured_path_are_filled) {
    // The configured endpoint is stored parsed, its path braces percent-encoded.
    const nlohmann::json section = {{"endpoints", {"https://h/{{target}}/{{current_version}}/latest.json?a={{arch}}"}}};
    auto configured = read_updater_section(&section);
    ASSERT_TRUE(configured.ok()) << configured.message();
    auto settings = windows_settings(configured->endpoints);
    settings.current_version = "2.9.0+7";
    scripted_http http;
    http.answers.emplace("https://h/windows/2.9.0%2B7/latest.json?a=x86_64", scripted_http::answer(204));
    auto checked = check_for_update(settings, http.sessions());
    ASSERT_TRUE(checked.ok()) << checked.message();
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].url, "https://h/windows/2.9.0%2B7/latest.json?a=x86_64");
}

TEST(check_for_update, chooses_the_platform_entry) {
    const std::string both = R"({"version":"3.0.0","platforms":{
        "windows-x86_64":{"url":"https://h/plain.exe","signature":"cA=="},
        "windows-x86_64-nsis":{"url":"https://h/nsis.exe","signature":"bg=="}}})";
    const std::string plain_only = R"({"version":"3.0.0","platforms":{"windows-x86_64":{"url":"https://h/plain.exe","signature":"cA=="}}})";
    const std::string msi_only = R"({"version":"3.0.0","platforms":{"windows-x86_64-msi":{"url":"https://h/p.msi","signature":"bQ=="}}})";
    struct row {
        std::string body;
        std::string expected;  // platform key, url and signature, or "error"
    };
    const row rows[] = {
        {both, "windows-x86_64-nsis https://h/nsis.exe bg=="},
        {plain_only, "windows-x86_64 https://h/plain.exe cA=="},
        {msi_only, "error"},
        {manifest("3.0.0", "https://h/any.exe"), "windows-x86_64-nsis https://h/any.exe c2ln"},
    };
    for (const auto& r : rows) {
        scripted_http http;
        http.answers.emplace(first, scripted_http::answer(200, r.body));
        auto checked = check_for_update(windows_settings({first}), http.sessions());
        if (r.expected == "error") {
            EXPECT_FALSE(checked.ok()) << r.body;
            continue;
        }
        ASSERT_TRUE(checked.ok() && *checked) << r.body;
        EXPECT_EQ((*checked)->platform_key + " " + (*checked)->package_url + " " + (*checked)->signature, r.expected);
        EXPECT_EQ((*checked)->current_version, "2.9.0");
    }
}

TEST(check_for_update, fails_at_once_when_the_url_or_the_client_cannot_be_made) {
    scripted_http http;
    http.answers.emplace(second, scripted_http::answer(200, manifest("3.0.0")));
    auto bad_url = check_for_update(windows_settings({"https://exa mple/{{target}}", second}), http.sessions());
    EXPECT_FALSE(bad_url.ok());
    EXPECT_TRUE(http.requests.empty());

    http.setup_failure = "unusable proxy setting HTTPS_PROXY";
    auto no_client = check_for_update(windows_settings({first, second}), http.sessions());
    ASSERT_FALSE(no_client.ok());
    EXPECT_EQ(no_client.message(), "unusable proxy setting HTTPS_PROXY");
}

TEST(check_for_update, downgrades_when_allowed) {
    scripted_http http;
    http.answers.emplace(first, scripted_http::answer(200, manifest("2.8.0")));
    auto settings = windows_settings({first});
    settings.allow_downgrades = true;
    auto checked = check_for_update(settings, http.sessions());
    ASSERT_TRUE(checked.ok() && *checked);
    EXPECT_EQ((*checked)->version, "2.8.0");
}

}  // namespace
