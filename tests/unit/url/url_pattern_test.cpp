// URL patterns as the grant table uses them, and the refusal of syntax outside the subset.
#include <gtest/gtest.h>

#include <string>

#include "support/url/url_pattern.h"

namespace {

using zuvo::url::url_component;
using zuvo::url::url_pattern;

// Compiles patterns and checks them from two sides: by matching whole URLs and by reading back the
// canonical text of single components. A pattern is matched against a parsed URL, so
// pattern_matches parses its text first. A text that does not parse records a failure besides
// returning false, so a row that expects false cannot pass through a parse error. Compilation can
// fail too, which is why the result is asserted before it is dereferenced.
bool pattern_matches(const url_pattern& pattern, const std::string& text) {
    const auto u = zuvo::url::parse(text);
    EXPECT_TRUE(u.ok()) << text;
    return u.ok() && pattern.matches(*u);
}

TEST(url_pattern, https_host_and_any_path) {
    const auto pattern = url_pattern::compile("https://app.zuvojourneys.com/*");
    ASSERT_TRUE(pattern.ok()) << pattern.message();
    const struct {
        const char* url;
        bool expected;
    } cases[] = {
        {"https://app.zuvojourneys.com/", true},
        {"https://app.zuvojourneys.com", true},
        {"https://APP.zuvojourneys.com:443/dashboard?x=1#top", true},
        {"https://user:pw@app.zuvojourneys.com/x", true},  // credentials are wildcards
        {"http://app.zuvojourneys.com/", false},
        {"https://app.zuvojourneys.com:8443/", false},  // no port in the pattern means the default
        {"https://qa.zuvojourneys.com/", false},
        {"https://sub.app.zuvojourneys.com/", false},
        {"https://app.zuvojourneys.com.evil.example/", false},
        {"zuvo-shell://shell.localhost/index.html", false},
        {"about:blank", false},
    };
    // These are non-fatal checks, so one wrong row does not hide the rows after it.
    for (const auto& c : cases) EXPECT_EQ(pattern_matches(*pattern, c.url), c.expected) << c.url;
}

TEST(url_pattern, literal_parts_are_canonicalised) {
    // The literal is cut after \xBC because a hex escape takes in every hex digit that follows,
    // and the "c" of "cher" is one.
    const auto pattern = url_pattern::compile(
        "https://B\xC3\xBC"
        "cher.Example:443/a b/*");
    ASSERT_TRUE(pattern.ok()) << pattern.message();
    EXPECT_EQ(pattern->pattern_string(url_component::protocol), "https");
    EXPECT_EQ(pattern->pattern_string(url_component::hostname), "xn--bcher-kva.example");
    // 443 is the default for https, so it is stored as an empty port. That is why the URL below,
    // which names no port, still matches.
    EXPECT_EQ(pattern->pattern_string(url_component::port), "");
    // The space is percent-encoded as in a parsed URL, while the asterisk stays a wildcard.
    EXPECT_EQ(pattern->pattern_string(url_component::pathname), "/a%20b/*");
    EXPECT_EQ(pattern->pattern_string(url_component::search), "*");
    EXPECT_TRUE(pattern_matches(*pattern,
                                "https://b\xC3\xBC"
                                "cher.example/a b/c/d"));
}

TEST(url_pattern, wildcards_anywhere_in_a_component) {
    const auto pattern = url_pattern::compile("https://*.example.com/docs/*/edit");
    ASSERT_TRUE(pattern.ok()) << pattern.message();
    // A wildcard runs across separators: "a.b" spans a dot of the host and "1/2" a slash of the
    // path.
    EXPECT_TRUE(pattern_matches(*pattern, "https://a.b.example.com/docs/1/2/edit"));
    // The dot after the wildcard is literal, so the bare domain has nothing to match it with.
    EXPECT_FALSE(pattern_matches(*pattern, "https://example.com/docs/1/edit"));
    // The path must match to its end; "/x" after "edit" is left over.
    EXPECT_FALSE(pattern_matches(*pattern, "https://a.example.com/docs/1/edit/x"));
    const auto result = pattern->exec(zuvo::url::parse("https://a.b.example.com/docs/1/2/edit").value());
    ASSERT_TRUE(result.has_value());
    // Groups hold the text each wildcard took, without the literal parts around it.
    EXPECT_EQ((*result)[url_component::hostname].groups, std::vector<std::string>{"a.b"});
    EXPECT_EQ((*result)[url_component::pathname].groups, std::vector<std::string>{"1/2"});
}

TEST(url_pattern, relative_pattern_takes_the_rest_from_the_base) {
    // Without a base there is no scheme or host to complete the pattern with.
    EXPECT_FALSE(url_pattern::compile("/trips/*").ok());
    // The scheme, host and port 8443 come from the base, while the pattern's own path replaces
    // "/ignored". The URL accepted below has neither "?q" nor "#h", so those are not required.
    const auto pattern = url_pattern::compile("/trips/*", "https://app.example:8443/ignored?q#h");
    ASSERT_TRUE(pattern.ok()) << pattern.message();
    EXPECT_TRUE(pattern_matches(*pattern, "https://app.example:8443/trips/1"));
    EXPECT_FALSE(pattern_matches(*pattern, "https://app.example/trips/1"));
}

TEST(url_pattern, syntax_outside_the_subset_is_refused) {
    for (const char* text : {"https://example.com/:id", "https://example.com/(a|b)", "https://example.com/*?",
                             "https://example.com/*+", "https://{www.}?example.com/", "https://example.com/{a}"}) {
        const auto pattern = url_pattern::compile(text);
        ASSERT_FALSE(pattern.ok()) << text;
        EXPECT_NE(pattern.message().find("unsupported"), std::string::npos) << pattern.message();
    }
    // The pattern text is acceptable by itself, so the refusal can only come from the option.
    const auto ignoring_case = url_pattern::compile("https://example.com/*", std::nullopt, {.ignore_case = true});
    ASSERT_FALSE(ignoring_case.ok());
    EXPECT_NE(ignoring_case.message().find("ignoreCase"), std::string::npos);
    // "(.*)" is the same wildcard as "*".
    const auto regexp_wildcard = url_pattern::compile("https://example.com/(.*)");
    ASSERT_TRUE(regexp_wildcard.ok()) << regexp_wildcard.message();
    EXPECT_EQ(regexp_wildcard->pattern_string(url_component::pathname), "/*");
}

}  // namespace
