/*
 * Checks how the text of an update response becomes a manifest, from strict JSON parsing through
 * field validation to the lookup of one platform's url and signature. Valid and broken texts go
 * through the same local helper, so a failure can come from either stage. A manifest has one
 * top-level url and signature pair that serves whatever key is asked for, or a platforms object
 * whose entries are found by key.
 */
#include "src/update/release_manifest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/json/strict_json.h"

namespace {

using namespace zuvo::update;

// Passes a parser failure on, so that text the JSON parser turns down counts as a refused manifest
// just like text with wrong fields.
zuvo::result<release_manifest> read(const std::string& text) {
    auto document = zuvo::json::parse_strict_json(text);
    if (!document) return document.failure();
    return read_release_manifest(*document);
}

TEST(release_manifest, reads_valid_manifests) {
    struct row {
        std::string text;
        std::string version;
        std::string key;  // a platform key to look up
        std::optional<std::string> url;
        std::optional<std::string> signature;
    };
    // The version may stand under name instead, and its leading v characters are dropped:
    // vvv3.0.0+7 reads as 3.0.0+7. Keys under platforms must match exactly, so windows-x86_64-nsis
    // finds nothing when only windows-x86_64 is listed; the lookup does not fall back to the
    // general key. An empty platforms object is still a valid manifest, with no entry for the key.
    const row rows[] = {
        {R"({"version":"3.0.0","url":"https://h/p.exe","signature":"c2ln"})", "3.0.0", "windows-x86_64-nsis",
         "https://h/p.exe", "c2ln"},
        {R"({"version":"v3.0.0","url":"https://h/p.exe","signature":"c2ln"})", "3.0.0", "any", "https://h/p.exe", "c2ln"},
        {R"({"version":"vvv3.0.0+7","url":"https://h/p.exe","signature":"c2ln"})", "3.0.0+7", "any", "https://h/p.exe", "c2ln"},
        {R"({"name":"3.1.0-beta.1","url":"https://h/p.exe","signature":"c2ln"})", "3.1.0-beta.1", "any", "https://h/p.exe", "c2ln"},
        {R"({"version":"3.0.0","notes":"n","pub_date":"2025-06-01T12:00:00Z","url":"https://h/p","signature":"s","extra":[1]})",
         "3.0.0", "any", "https://h/p", "s"},
        // With "platforms", the top-level pair is ignored, even when it is broken.
        {R"({"version":"3.0.0","url":7,"platforms":{"windows-x86_64":{"url":"https://h/w.exe","signature":"w"}}})",
         "3.0.0", "windows-x86_64", "https://h/w.exe", "w"},
        {R"({"version":"3.0.0","platforms":{"windows-x86_64":{"url":"https://h/w.exe","signature":"w"}}})", "3.0.0",
         "windows-x86_64-nsis", std::nullopt, std::nullopt},
        {R"({"version":"3.0.0","platforms":{}})", "3.0.0", "windows-x86_64", std::nullopt, std::nullopt},
        {R"({"version":"3.0.0","notes":null,"pub_date":null,"url":"https://h/p","signature":"s"})", "3.0.0", "k",
         "https://h/p", "s"},
    };
    for (const auto& r : rows) {
        auto manifest = read(r.text);
        ASSERT_TRUE(manifest.ok()) << r.text << ": " << manifest.message();
        EXPECT_EQ(zuvo::semver::to_string(manifest->version), r.version) << r.text;
        const auto entry = entry_for_platform(*manifest, r.key);
        EXPECT_EQ(entry.has_value(), r.url.has_value()) << r.text;
        if (entry && r.url) {
            EXPECT_EQ(entry->url, *r.url);
            EXPECT_EQ(entry->signature, *r.signature);
        }
    }
}

TEST(release_manifest, keeps_notes_and_publication_time) {
    auto manifest = read(R"({"version":"3.0.0","notes":"Fixes","pub_date":"2025-06-01T14:00:00+02:00","url":"https://h/p","signature":"s"})");
    ASSERT_TRUE(manifest.ok()) << manifest.message();
    EXPECT_EQ(manifest->notes, std::optional<std::string>("Fixes"));
    ASSERT_TRUE(manifest->pub_date.has_value());
    // 14:00 at offset +02:00 is 12:00 UTC on the same day, and 1748779200 is that instant, which
    // shows that the offset is applied and not dropped.
    EXPECT_EQ(zuvo::rfc3339::unix_seconds(*manifest->pub_date), 1748779200);
}

TEST(release_manifest, refuses_broken_manifests) {
    struct row {
        std::string text;
        std::string expected;  // the exact message, or "" where only the failure matters
    };
    // version and name are alternatives, so giving both is refused even when they agree. Only a
    // small v is stripped, which leaves V3.0.0 invalid, and 3.0 lacks its third number. A null
    // signature gets the same message as a missing one. One bad platform entry refuses the whole
    // manifest: the relative url of b does so though a is complete.
    const row rows[] = {
        {R"({"url":"https://h/p","signature":"s"})", ""},
        {R"({"version":"3.0.0","name":"3.0.0","url":"https://h/p","signature":"s"})", ""},
        {R"({"version":"3.0.0","version":"3.0.1","url":"https://h/p","signature":"s"})", ""},
        {R"({"version":"3.0","url":"https://h/p","signature":"s"})", ""},
        {R"({"version":"V3.0.0","url":"https://h/p","signature":"s"})", ""},
        {R"({"version":3,"url":"https://h/p","signature":"s"})", ""},
        {R"({"version":"3.0.0","signature":"s"})", "the `url` field was not set on the updater response"},
        {R"({"version":"3.0.0","url":"https://h/p"})", "the `signature` field was not set on the updater response"},
        {R"({"version":"3.0.0","url":"https://h/p","signature":null})", "the `signature` field was not set on the updater response"},
        {R"({"version":"3.0.0","pub_date":"2025-06-01","url":"https://h/p","signature":"s"})", ""},
        {R"({"version":"3.0.0","pub_date":5,"url":"https://h/p","signature":"s"})", ""},
        {R"({"version":"3.0.0","notes":["x"],"url":"https://h/p","signature":"s"})", ""},
        {R"({"version":"3.0.0","url":"not a url","signature":"s"})", ""},
        {R"({"version":"3.0.0","url":"https://h/p","signature":7})", ""},
        {R"({"version":"3.0.0","platforms":[]})", ""},
        {R"({"version":"3.0.0","platforms":{"windows-x86_64":{"url":"https://h/w.exe"}}})", ""},
        {R"({"version":"3.0.0","platforms":{"windows-x86_64":{"signature":"w"}}})", ""},
        {R"({"version":"3.0.0","platforms":{"windows-x86_64":"https://h/w.exe"}})", ""},
        {R"({"version":"3.0.0","platforms":{"a":{"url":"https://h/a","signature":"a"},"b":{"url":"/relative","signature":"b"}}})", ""},
        {R"(["3.0.0"])", ""},
        {R"("3.0.0")", ""},
    };
    for (const auto& r : rows) {
        auto manifest = read(r.text);
        ASSERT_FALSE(manifest.ok()) << r.text;
        if (!r.expected.empty()) {
            EXPECT_EQ(manifest.message(), r.expected) << r.text;
        }
    }
}

TEST(release_manifest, publication_time_errors_carry_the_parsers_reason) {
    auto manifest = read(R"({"version":"3.0.0","pub_date":"2025-02-30T00:00:00Z","url":"https://h/p","signature":"s"})");
    ASSERT_FALSE(manifest.ok());
    const std::string prefix = "invalid value for `pub_date`: ";
    ASSERT_TRUE(manifest.message().starts_with(prefix)) << manifest.message();
    // The expected reason comes from running the parser on the same text, a 30 February, so the
    // test holds whatever wording the parser uses.
    EXPECT_EQ(manifest.message().substr(prefix.size()), zuvo::rfc3339::parse("2025-02-30T00:00:00Z").message());
}

}  // namespace
