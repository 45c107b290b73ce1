// The URLs a request goes to: their parts, and where a redirect leads.
#include <gtest/gtest.h>

#include <string>

#include "support/http/request_target_windows.h"
#include "support/text/utf16.h"

namespace {

std::string narrow(const std::wstring& text) {
    return zuvo::text::utf16_to_utf8(std::u16string(text.begin(), text.end()));
}

// The reference resolution examples of RFC 3986, section 5.4, with fragments dropped: a request
// never sends one.
TEST(request_target, redirect_locations_resolve_as_rfc_3986_says) {
    const std::string base = "http://a/b/c/d;p?q";
    struct row {
        std::string location;
        std::string expected;
    };
    const row rows[] = {
        {"g:h", "g:h"}, {"g", "http://a/b/c/g"}, {"./g", "http://a/b/c/g"}, {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"}, {"//g", "http://g"}, {"?y", "http://a/b/c/d;p?y"}, {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q"}, {"g#s", "http://a/b/c/g"}, {"g?y#s", "http://a/b/c/g?y"}, {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"}, {"g;x?y#s", "http://a/b/c/g;x?y"}, {"", "http://a/b/c/d;p?q"}, {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"}, {"..", "http://a/b/"}, {"../", "http://a/b/"}, {"../g", "http://a/b/g"},
        {"../..", "http://a/"}, {"../../", "http://a/"}, {"../../g", "http://a/g"},
        // The abnormal examples.
        {"../../../g", "http://a/g"}, {"../../../../g", "http://a/g"}, {"/./g", "http://a/g"}, {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."}, {".g", "http://a/b/c/.g"}, {"g..", "http://a/b/c/g.."}, {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"}, {"./g/.", "http://a/b/c/g/"}, {"g/./h", "http://a/b/c/g/h"}, {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"}, {"g;x=1/../y", "http://a/b/c/y"}, {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"}, {"g#s/./x", "http://a/b/c/g"}, {"http:g", "http:g"},
    };
    for (const auto& r : rows) EXPECT_EQ(zuvo::http::resolve_location(base, r.location), r.expected) << r.location;
    // A base without a path.
    EXPECT_EQ(zuvo::http::resolve_location("https://host:8443", "next"), "https://host:8443/next");
    EXPECT_EQ(zuvo::http::resolve_location("https://host:8443?q", "?r"), "https://host:8443/?r");
}

TEST(request_target, request_urls_are_read) {
    struct row {
        std::string url;
        std::string expected;  // "secure host port connect-name path", or "invalid"
    };
    const row rows[] = {
        {"https://Example.COM/a/b?c=d#frag", "1 example.com 443 example.com /a/b?c=d"},
        {"http://example.com", "0 example.com 80 example.com /"},
        {"HTTPS://example.com:8443?x", "1 example.com 8443 example.com /?x"},
        {"https://user:secret@example.com/", "1 example.com 443 example.com /"},
        {"https://[::1]:8443/x", "1 ::1 8443 [::1] /x"},
        {"https://[::1]/x", "1 ::1 443 [::1] /x"},
        {"https://[::1/x", "invalid"},
        {"https://example.com:0/", "invalid"},
        {"https://example.com:65536/", "invalid"},
        {"https://example.com:x/", "invalid"},
        {"https:///path", "invalid"},
        {"https://exa mple.com/", "invalid"},
        {"ftp://example.com/", "invalid"},
        {"example.com/path", "invalid"},
    };
    for (const auto& r : rows) {
        const auto t = zuvo::http::parse_request_target(r.url);
        const std::string seen = t ? std::to_string(t->secure) + " " + t->host + " " + std::to_string(t->port) + " " +
                                         narrow(t->connect_name) + " " + narrow(t->path_and_query)
                                   : "invalid";
        EXPECT_EQ(seen, r.expected) << r.url;
    }
}

}  // namespace
