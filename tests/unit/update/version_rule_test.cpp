/*
 * Runs a table of version pairs through is_update twice, with downgrades refused and then allowed.
 * Once they are allowed, any difference counts as an update, so only the identical pairs stay
 * false.
 */
#include "src/update/version_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(version_rule, newer_only_with_downgrades_off_any_difference_with_them_on) {
    struct row {
        std::string current;
        std::string offered;
        bool update_without_downgrades;
        bool update_with_downgrades;
    };
    // Numeric parts compare as numbers: 2.10.0 is newer than 2.9.0, and beta.11 is newer than
    // beta.2, though as text both would sort the other way.
    const row rows[] = {
        {"2.9.0", "3.0.0", true, true},
        {"2.9.0", "2.9.0", false, false},
        {"2.9.0", "2.8.9", false, true},
        {"2.9.0", "2.10.0", true, true},
        {"2.9.0+1", "2.9.0+2", true, true},
        {"2.9.0+2", "2.9.0+1", false, true},
        {"2.9.0+1", "2.9.0+1", false, false},
        {"2.9.0", "2.9.0+1", true, true},
        {"3.0.0", "3.0.0-beta.1", false, true},
        {"3.0.0-beta.1", "3.0.0", true, true},
        {"3.0.0-beta.1", "3.0.0-beta.2", true, true},
        {"3.0.0-beta.11", "3.0.0-beta.2", false, true},
        {"2.9.0", "3.0.0-beta.1", true, true},
    };
    for (const auto& r : rows) {
        // The parse results are dereferenced unchecked, so every text in the table must be a valid
        // version.
        const auto current = *zuvo::semver::parse(r.current);
        const auto offered = *zuvo::semver::parse(r.offered);
        EXPECT_EQ(zuvo::update::is_update(current, offered, false), r.update_without_downgrades)
            << r.current << " -> " << r.offered;
        EXPECT_EQ(zuvo::update::is_update(current, offered, true), r.update_with_downgrades)
            << r.current << " -> " << r.offered << " (downgrades allowed)";
    }
}

}  // namespace
