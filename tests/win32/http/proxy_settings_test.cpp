// Reading the proxy settings: the variables' values, NO_PROXY, and the Internet Settings' values.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "support/http/internet_settings_windows.h"
#include "support/http/proxy_environment_windows.h"

namespace {

using zuvo::http::proxy_route;

// "direct", "via <host:port>" or "system" (the settings say nothing).
std::string describe(const std::optional<proxy_route>& route) {
    if (!route) return "system";
    if (!route->server) return "direct";
    return "via " + route->server->host_and_port;
}

TEST(proxy_settings, proxy_values_are_read) {
    struct row {
        std::string value;
        std::string expected;  // "host:port user password" or the error
    };
    const row rows[] = {
        {"http://proxy.example:3128", "proxy.example:3128  "},
        {"proxy.example:3128/", "proxy.example:3128  "},
        {"proxy.example", "proxy.example:1080  "},
        {"HTTP://Proxy.Example:8080", "Proxy.Example:8080  "},
        {"http://user:p%40ss@proxy.example:8080", "proxy.example:8080 user p@ss"},
        {"http://[::1]:8080", "[::1]:8080  "},
        {"https://proxy.example:443", "error: unusable proxy setting X: unsupported proxy scheme `https`"},
        {"http://proxy.example:0", "error: unusable proxy setting X: invalid proxy port `0`"},
        {"http://proxy.example:80x", "error: unusable proxy setting X: invalid proxy port `80x`"},
        {"http://", "error: unusable proxy setting X: no proxy host"},
    };
    for (const auto& r : rows) {
        auto parsed = zuvo::http::parse_proxy_setting("X", r.value);
        const std::string seen =
            parsed ? parsed->host_and_port + " " + parsed->user + " " + parsed->password : "error: " + parsed.message();
        EXPECT_EQ(seen, r.expected) << r.value;
    }
}

TEST(proxy_settings, no_proxy_names_hosts_and_the_names_under_them) {
    struct row {
        std::string no_proxy;
        std::string host;
        bool secure;
        std::string expected;
    };
    const row rows[] = {
        {"", "example.com", true, "via secure.proxy:1"},
        {"", "example.com", false, "via plain.proxy:2"},
        {"example.com", "example.com", true, "direct"},
        {"example.com", "releases.example.com", true, "direct"},
        {".example.com", "releases.example.com", true, "direct"},
        {"example.com", "badexample.com", true, "via secure.proxy:1"},
        {"other.org, example.com", "example.com", true, "direct"},
        {"other.org example.com", "example.com", true, "direct"},
        {"*", "anything.example", false, "direct"},
        {"127.0.0.1", "127.0.0.1", true, "direct"},
        {"[::1]", "::1", true, "direct"},
        {"example.com", "example.com.", true, "direct"},
    };
    for (const auto& r : rows) {
        ::SetEnvironmentVariableA("HTTPS_PROXY", "secure.proxy:1");
        ::SetEnvironmentVariableA("HTTP_PROXY", "http://plain.proxy:2");
        ::SetEnvironmentVariableA("NO_PROXY", r.no_proxy.empty() ? nullptr : r.no_proxy.c_str());
        auto read = zuvo::http::environment_proxies::read();
        for (const char* name : {"HTTPS_PROXY", "HTTP_PROXY", "NO_PROXY"}) ::SetEnvironmentVariableA(name, nullptr);
        ASSERT_TRUE(read.ok()) << read.message();
        EXPECT_EQ(describe(read->route_for(r.secure, r.host)), r.expected) << r.no_proxy << " / " << r.host;
    }
    // Without variables they say nothing.
    auto none = zuvo::http::environment_proxies::read();
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(describe(none->route_for(true, "example.com")), "system");
}

TEST(proxy_settings, internet_settings_values_are_read) {
    struct row {
        std::string proxy_server;
        std::string proxy_override;
        std::string host;
        bool secure;
        std::string expected;
    };
    const row rows[] = {
        {"proxy:8080", "", "example.com", true, "via proxy:8080"},
        {"proxy", "", "example.com", false, "via proxy:80"},
        {"http=plain:1;https=secure:2", "", "example.com", true, "via secure:2"},
        {"http=plain:1;https=secure:2", "", "example.com", false, "via plain:1"},
        {"ftp=files:21;socks=socks:1080", "", "example.com", true, "system"},
        {"https=secure:2", "", "example.com", false, "system"},
        {"proxy:8080", "*.example.com;intranet", "www.example.com", true, "direct"},
        {"proxy:8080", "*.example.com;intranet", "intranet", true, "direct"},
        {"proxy:8080", "*.example.com", "example.com", true, "via proxy:8080"},
        {"proxy:8080", "<local>", "intranet", true, "direct"},
        {"proxy:8080", "<local>", "example.com", true, "via proxy:8080"},
    };
    for (const auto& r : rows) {
        auto read = zuvo::http::internet_settings_proxy::from_values(r.proxy_server, r.proxy_override);
        ASSERT_TRUE(read.ok()) << read.message();
        EXPECT_EQ(describe(read->route_for(r.secure, r.host)), r.expected) << r.proxy_server << " / " << r.proxy_override;
    }
    EXPECT_EQ(zuvo::http::internet_settings_proxy::from_values("proxy:http", "").message(),
              "unusable proxy setting ProxyServer: invalid proxy port `http`");
}

}  // namespace
