/*
 * Checks how an installer marker becomes a list of platform keys: the marker is mapped to a kind,
 * and the kind with system and architecture gives the keys to try, the most specific first.
 */
#include "src/update/platform_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zuvo::update;

TEST(platform_key, kind_texts_suffixes_and_candidates) {
    struct row {
        std::string marker;
        std::string kind;
        std::vector<std::string> candidates;
    };
    // Markers are matched by exact case, so NSIS is unknown. An unknown kind has no suffix, which
    // leaves just the general key windows-x86_64 and no duplicate of it.
    const row rows[] = {
        {"nsis", "nsis", {"windows-x86_64-nsis", "windows-x86_64"}},
        {"msi", "msi", {"windows-x86_64-msi", "windows-x86_64"}},
        {"deb", "deb", {"windows-x86_64-deb", "windows-x86_64"}},
        {"rpm", "rpm", {"windows-x86_64-rpm", "windows-x86_64"}},
        {"appimage", "appimage", {"windows-x86_64-appimage", "windows-x86_64"}},
        {"NSIS", "unknown", {"windows-x86_64"}},
        {"dmg", "unknown", {"windows-x86_64"}},
        {"", "unknown", {"windows-x86_64"}},
    };
    for (const auto& r : rows) {
        const std::string kind = installer_kind_text(r.marker);
        EXPECT_EQ(kind, r.kind) << r.marker;
        EXPECT_EQ(candidate_platform_keys("windows", "x86_64", kind), r.candidates) << r.marker;
    }
    EXPECT_EQ(platform_key_suffix("nsis"), std::optional<std::string>("-nsis"));
    EXPECT_EQ(platform_key_suffix("unknown"), std::nullopt);
    EXPECT_EQ(candidate_platform_keys("linux", "aarch64", "deb"), (std::vector<std::string>{"linux-aarch64-deb", "linux-aarch64"}));
}

}  // namespace
