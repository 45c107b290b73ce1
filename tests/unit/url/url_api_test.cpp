// The URL type beyond what the published parser vectors cover: the setters, origins of blob
// URLs, repair of invalid UTF-8, and the strict domain-to-ASCII mode.
#include <gtest/gtest.h>

#include <string>

#include "support/url/url.h"

namespace {

// Parses a URL that the test needs as its starting point. On failure it records the text and hands
// back the URL "invalid:", so the calling test goes on to its remaining cases instead of
// dereferencing an error.
zuvo::url::url parsed(const std::string& text) {
    auto u = zuvo::url::parse(text);
    EXPECT_TRUE(u.ok()) << text;
    return u.ok() ? u.value() : zuvo::url::parse("invalid:").value();
}

// Setting the path runs the path rules again and leaves query and fragment in place: "/b c/../d"
// drops "b c" at the "..", giving "/d" in front of "?q#f". A backslash is a separator only for
// special schemes such as https; under foo: it stays a plain character.
TEST(url_api, set_pathname_parses_the_value_as_a_path) {
    const struct {
        const char* url;
        const char* pathname;
        const char* expected_href;
    } cases[] = {
        {"https://a.example/x?q#f", "/b c/../d", "https://a.example/d?q#f"},
        {"https://a.example/x", "a?b#c", "https://a.example/a%3Fb%23c"},  // no query or fragment from a path
        {"https://a.example/x", "", "https://a.example/"},
        {"https://a.example/x", "\\b\\c", "https://a.example/b/c"},
        {"foo://h/x", "\\b", "foo://h/\\b"},
        {"foo:/x", "//y", "foo:/.//y"},                    // a path that would read as an authority is protected
        {"mailto:someone", "/ignored", "mailto:someone"},  // opaque paths are left alone
    };
    for (const auto& c : cases) {
        auto u = parsed(c.url);
        u.set_pathname(c.pathname);
        EXPECT_EQ(u.href(), c.expected_href) << c.url << " <- " << c.pathname;
    }
}

// One leading "?" is dropped before encoding. An empty string removes the query together with its
// "?", while a lone "?" leaves a query that is present but empty, so the href still ends in "?".
TEST(url_api, set_search_encodes_or_clears_the_query) {
    const struct {
        const char* url;
        const char* search;
        const char* expected_href;
    } cases[] = {
        {"https://a.example/p#f", "a=1", "https://a.example/p?a=1#f"},
        {"https://a.example/p", "?b c'#", "https://a.example/p?b%20c%27%23"},
        {"foo://h/p", "'", "foo://h/p?'"},  // ' is encoded only for special schemes
        {"https://a.example/p?old#f", "", "https://a.example/p#f"},
        {"https://a.example/p", "?", "https://a.example/p?"},
    };
    for (const auto& c : cases) {
        auto u = parsed(c.url);
        u.set_search(c.search);
        EXPECT_EQ(u.href(), c.expected_href) << c.url << " <- " << c.search;
    }
}

// Unlike set_search, the text is not encoded again. Here "%2B" and the raw "+" must both survive
// unchanged, because a form reader takes the first as a plus sign and the second as a space.
TEST(url_api, set_query_takes_encoded_text_as_it_is) {
    auto u = parsed("https://app.example/desktop/complete");
    u.set_query("token=a%2Bb+c&state=x");
    EXPECT_EQ(u.href(), "https://app.example/desktop/complete?token=a%2Bb+c&state=x");
    EXPECT_EQ(u.query(), "token=a%2Bb+c&state=x");
    // nullopt removes the query, "?" included.
    u.set_query(std::nullopt);
    EXPECT_EQ(u.href(), "https://app.example/desktop/complete");
}

TEST(url_api, origin_of_each_kind_of_url) {
    const struct {
        const char* url;
        const char* expected;
    } cases[] = {
        {"https://User:pw@A.Example:443/x", "https://a.example"},
        {"http://a.example:8080/", "http://a.example:8080"},
        {"blob:https://a.example:8443/uuid", "https://a.example:8443"},
        {"blob:ftp://a.example/uuid", "null"},
        {"blob:not a url", "null"},
        {"file:///etc/hosts", "null"},
        {"data:text/plain,x", "null"},
        {"zuvo-desktop://auth?token=t", "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.url).origin(), c.expected) << c.url;
}

TEST(url_api, parts_of_non_special_urls_are_kept_as_written) {
    const auto link = parsed("zuvo-desktop://AUTH?token=a%2Bb&state=s#frag");
    EXPECT_EQ(link.scheme(), "zuvo-desktop");
    EXPECT_EQ(link.host(), "AUTH");  // opaque hosts are not lower-cased
    // Without a slash after the host the path stays empty; an https URL would get "/" here.
    EXPECT_EQ(link.path(), "");
    EXPECT_EQ(link.query(), "token=a%2Bb&state=s");
    EXPECT_EQ(link.fragment(), "frag");
    EXPECT_FALSE(link.has_opaque_path());
    EXPECT_TRUE(parsed("mailto:a@b.example").has_opaque_path());
    // An absent host is nullopt, not an empty string.
    EXPECT_EQ(parsed("mailto:a@b.example").host(), std::nullopt);
}

TEST(url_api, invalid_utf8_input_is_read_as_replacement_characters) {
    // The lone FF, the lone C3 and the cut-off pair E2 82 each become one U+FFFD, which is written
    // as %EF%BF%BD in path, query and fragment alike.
    EXPECT_EQ(parsed("https://a.example/\xFF?\xC3#\xE2\x82").href(), "https://a.example/%EF%BF%BD?%EF%BF%BD#%EF%BF%BD");
    EXPECT_FALSE(zuvo::url::parse("https://a\xFF.example/").ok());  // U+FFFD is no valid host
}

TEST(url_api, relative_references_need_a_base) {
    const auto origin = parsed("https://app.example");
    const auto resolved = zuvo::url::parse("/trips?x=1", &origin);
    ASSERT_TRUE(resolved.ok());
    EXPECT_EQ(resolved->href(), "https://app.example/trips?x=1");
    // With an https base the backslash counts as a slash, so this reads as "//evil.example/" and
    // replaces the base's host. A leading "/" therefore does not prove that a reference stays on
    // the same host.
    EXPECT_EQ(zuvo::url::parse("/\\evil.example/", &origin)->host(), "evil.example");
    const auto failed = zuvo::url::parse("/trips");
    ASSERT_FALSE(failed.ok());
    EXPECT_FALSE(failed.message().empty());
}

// Each domain goes through both modes; leaving out the second argument selects the lenient one.
// The space in "a b.example" is refused by both.
TEST(url_api, strict_domain_to_ascii_checks_what_the_lenient_mode_lets_through) {
    const struct {
        const char* domain;
        bool lenient_ok;
        bool strict_ok;
    } cases[] = {
        {"Example.COM", true, true},
        {"b\xC3\xBC"
         "cher.de",
         true, true},
        {"a_b.example", true, false},  // STD3 rules
        {"-x.example", true, false},   // hyphen placement
        {"x..example", true, false},   // empty label
        {"a b.example", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zuvo::url::domain_to_ascii(c.domain).ok(), c.lenient_ok) << c.domain;
        EXPECT_EQ(zuvo::url::domain_to_ascii(c.domain, true).ok(), c.strict_ok) << c.domain;
    }
    // The literal is split because "c" is a hex digit and would otherwise be read as part of the
    // \xBC escape. The capital B is lower-cased before the label is turned into Punycode.
    EXPECT_EQ(zuvo::url::domain_to_ascii("B\xC3\xBC"
                                         "cher.de",
                                         true)
                  .value(),
              "xn--bcher-kva.de");
}

}  // namespace
