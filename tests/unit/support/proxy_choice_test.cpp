// The desktop proxy resolver's answers, turned into the routes libcurl takes.
#include <gtest/gtest.h>

#include "support/http/proxy_choice.h"

namespace {

using zuvo::http::choice_for_proxy_uri;
using zuvo::http::choice_for_resolver_answer;
using zuvo::http::proxy_choice;
using way = zuvo::http::proxy_choice::way;

proxy_choice through(const char* url) { return {way::proxy, url}; }
const proxy_choice direct{way::direct, {}};

TEST(proxy_choice, resolver_uris_map_to_libcurl_routes) {
    struct row {
        const char* uri;
        std::optional<proxy_choice> expected;
    };
    const row rows[] = {
        {"direct://", direct},
        {"DIRECT://", direct},
        {"http://proxy.example:3128", through("http://proxy.example:3128")},
        {"http://proxy.example:3128/", through("http://proxy.example:3128")},
        {"HTTP://proxy.example:3128", through("http://proxy.example:3128")},
        {"https://proxy.example:443", through("https://proxy.example:443")},
        // GIO's SOCKS 5 client leaves host names to the proxy; so does libcurl's socks5h.
        {"socks5://10.0.0.2:1080", through("socks5h://10.0.0.2:1080")},
        {"socks://10.0.0.2:1080", through("socks5h://10.0.0.2:1080")},
        {"socks5h://10.0.0.2:1080", through("socks5h://10.0.0.2:1080")},
        {"socks4a://10.0.0.2:1080", through("socks4a://10.0.0.2:1080")},
        {"socks4://10.0.0.2:1080", through("socks4://10.0.0.2:1080")},
        {"http://[::1]:3128", through("http://[::1]:3128")},
        {"http://proxy.example", through("http://proxy.example")},
        // GNOME's authentication settings come as percent-encoded user info, which libcurl reads.
        {"http://u%40x:p%3Aw@proxy.example:3128", through("http://u%40x:p%3Aw@proxy.example:3128")},
        // Odd answers: nothing a client can take.
        {"", std::nullopt},
        {"proxy.example:3128", std::nullopt},
        {"ftp://proxy.example:21", std::nullopt},
        {"pac+http://wpad/wpad.dat", std::nullopt},
        {"http://", std::nullopt},
        {"http://:3128", std::nullopt},
        {"http://user@:3128", std::nullopt},
        {"http://proxy.example:0", std::nullopt},
        {"http://proxy.example:65536", std::nullopt},
        {"http://proxy.example:31x8", std::nullopt},
        {"http://proxy.example:", std::nullopt},
        {"http://[::1", std::nullopt},
        {"http://[]:3128", std::nullopt},
        {"http://proxy.example:3128/path", std::nullopt},
        {"http://proxy.example:3128?q", std::nullopt},
        {"http://proxy example:3128", std::nullopt},
        {"http://proxy.example:3128\n", std::nullopt},
    };
    for (const auto& r : rows) EXPECT_EQ(choice_for_proxy_uri(r.uri), r.expected) << r.uri;
}

TEST(proxy_choice, the_first_usable_entry_of_an_answer_counts) {
    struct row {
        std::vector<std::string> answer;
        std::optional<proxy_choice> expected;
    };
    const row rows[] = {
        {{"direct://"}, direct},
        {{"socks5://h:1080", "socks4a://h:1080", "socks4://h:1080"}, through("socks5h://h:1080")},
        {{"ftp://h:21", "http://h:3128", "direct://"}, through("http://h:3128")},
        {{"gopher://h:70", "direct://"}, direct},
        {{}, std::nullopt},
        {{"gopher://h:70", "nonsense"}, std::nullopt},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(choice_for_resolver_answer(r.answer), r.expected) << (r.answer.empty() ? "(empty)" : r.answer[0]);
    }
}

}  // namespace
