#include "support/semver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zuvo::semver;

// A failed parse is recorded without stopping the test, and an all-zero version is returned so
// that the caller's comparison can still run.
version must_parse(const std::string& text) {
    auto v = parse(text);
    EXPECT_TRUE(v.ok()) << text << ": " << (v.ok() ? "" : v.message());
    return v.ok() ? *v : version{};
}

TEST(semver, parses_into_parts) {
    struct row {
        std::string text;
        version expected;
    };
    const row rows[] = {
        {"0.0.0", {0, 0, 0, {}, {}}},
        {"2.9.0", {2, 9, 0, {}, {}}},
        {"1.2.3-alpha.1", {1, 2, 3, {"alpha", "1"}, {}}},
        {"1.2.3+7", {1, 2, 3, {}, {"7"}}},
        {"1.2.3-rc.1+build.007", {1, 2, 3, {"rc", "1"}, {"build", "007"}}},
        {"1.0.0-x-y-z.--", {1, 0, 0, {"x-y-z", "--"}, {}}},
        {"1.0.0-0A.is.legal", {1, 0, 0, {"0A", "is", "legal"}, {}}},
        {"1.0.0+0.build.1-rc.10000aaa-kk-0.1", {1, 0, 0, {}, {"0", "build", "1-rc", "10000aaa-kk-0", "1"}}},
        {"18446744073709551615.0.0", {18446744073709551615ull, 0, 0, {}, {}}},
    };
    for (const auto& r : rows) {
        auto v = parse(r.text);
        ASSERT_TRUE(v.ok()) << r.text << ": " << v.message();
        EXPECT_EQ(*v, r.expected) << r.text;
        EXPECT_EQ(to_string(*v), r.text);
    }
}

TEST(semver, refuses_malformed_versions) {
    const std::string rows[] = {
        "", "1", "1.2", "1.2.3.4", "v1.2.3", " 1.2.3", "1.2.3 ", "01.2.3", "1.02.3", "1.2.03",
        "1.2.3-", "1.2.3+", "1.2.3-01", "1.2.3-a..b", "1.2.3+a..b", "1.2.3-a+b+c", "1.2.3-a_b",
        "1.2.3+é", "-1.2.3", "1.-2.3", "a.b.c", "18446744073709551616.0.0", "1..3",
    };
    for (const auto& text : rows) {
        auto v = parse(text);
        ASSERT_FALSE(v.ok()) << text;
        EXPECT_FALSE(v.message().empty());
    }
}

TEST(semver, precedence_follows_the_standards_example_chain) {
    // Each is lower than the next.
    const std::vector<std::string> chain = {
        "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
        "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.1", "1.1.0", "1.10.0", "2.0.0",
    };
    for (std::size_t i = 0; i < chain.size(); ++i) {
        for (std::size_t j = 0; j < chain.size(); ++j) {
            const auto order = compare_precedence(must_parse(chain[i]), must_parse(chain[j]));
            EXPECT_EQ(order, i <=> j) << chain[i] << " vs " << chain[j];
        }
    }
}

TEST(semver, build_metadata_ignored_by_precedence_but_decides_when_included) {
    struct row {
        std::string a;
        std::string b;
        std::strong_ordering precedence;
        std::strong_ordering including_build;
    };
    using o = std::strong_ordering;
    const row rows[] = {
        {"2.9.0+2", "2.9.0+1", o::equal, o::greater},
        {"2.9.0+1", "2.9.0", o::equal, o::greater},
        {"2.9.0+10", "2.9.0+9", o::equal, o::greater},
        {"2.9.0+a", "2.9.0+9", o::equal, o::greater},
        {"2.9.0+1.1", "2.9.0+1", o::equal, o::greater},
        {"2.9.0+b", "2.9.0+a.z", o::equal, o::greater},
        {"2.9.0+07", "2.9.0+7", o::equal, o::less},
        {"2.9.0+7", "2.9.0+7", o::equal, o::equal},
        {"3.0.0-beta.1", "3.0.0", o::less, o::less},
        {"3.0.0-beta.1+9", "3.0.0+1", o::less, o::less},
        {"2.9.1+1", "2.9.0+9", o::greater, o::greater},
    };
    for (const auto& r : rows) {
        const version a = must_parse(r.a);
        const version b = must_parse(r.b);
        EXPECT_EQ(compare_precedence(a, b), r.precedence) << r.a << " vs " << r.b;
        EXPECT_EQ(compare_including_build(a, b), r.including_build) << r.a << " vs " << r.b;
        EXPECT_EQ(a == b, r.including_build == 0) << r.a << " vs " << r.b;
    }
}

}  // namespace
