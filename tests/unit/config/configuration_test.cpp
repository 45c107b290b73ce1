// The built-in configuration: identity, sections, the asset table and the icon conversion.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "src/config/asset_table.h"
#include "src/config/configuration.h"
#include "src/config/default_icon.h"
#include "src/config/icon_pixels.h"
#include "src/config/identity.h"
#include "support/minisign/public_key.h"

namespace zuvo::config {
namespace {

TEST(configuration, holds_the_identity_and_the_two_sections) {
    auto made = assemble_configuration();
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(made->product_name, "ZUVO");
    EXPECT_EQ(made->identifier, "com.zuvojourneys.app");
    EXPECT_EQ(semver::to_string(made->package.version), version_text);
    EXPECT_EQ(made->package.authors, "Zuvo Journeys");
    EXPECT_EQ(made->package.package_name, "zuvo-desktop");
    ASSERT_EQ(made->sections.size(), 2u);
    EXPECT_EQ(made->sections.at("deep-link"), nlohmann::json::parse(R"({"desktop":{"schemes":["zuvo-desktop"]}})"));
    const auto& updater = made->sections.at("updater");
    EXPECT_EQ(updater.at("windows"), nlohmann::json::parse(R"({"installMode":"passive"})"));
    ASSERT_EQ(updater.at("endpoints").size(), 1u);
    EXPECT_TRUE(updater.at("endpoints")[0].get<std::string>().starts_with("https://"));
    // The key file's text, Base64-encoded. Its length varies: minisign writes the key id in the
    // comment without leading zeros.
    EXPECT_TRUE(minisign::parse_public_key(updater.at("pubkey").get<std::string>()).ok());
}

std::string source_file(const std::string& relative) {
    std::ifstream in(std::string(ZUVO_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(asset_table, finds_only_the_two_built_in_files_byte_for_byte) {
    auto page = find_asset("/index.html");
    ASSERT_TRUE(page);
    EXPECT_NE(page->find("window.__ZUVO_DESKTOP__"), std::string::npos);
    EXPECT_TRUE(*page == source_file("shell/index.html"));
    auto logo = find_asset("/logo.png");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_TRUE(*logo == source_file("shell/logo.png"));
    for (const char* key : {"index.html", "/INDEX.HTML", "/", "", "/logo.png/", "/shell/index.html", "/icons/32x32.png"})
        EXPECT_FALSE(find_asset(key)) << key;
}

TEST(default_icon, is_a_png) {
    EXPECT_EQ(default_icon_png().substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
}

TEST(icon_from_bgra, swaps_to_rgba_and_takes_alpha_from_the_mask_when_there_is_none) {
    // Two pixels with alpha: only the byte order changes.
    auto with_alpha = icon_from_bgra(2, 1, {1, 2, 3, 200, 4, 5, 6, 0}, {});
    ASSERT_TRUE(with_alpha);
    EXPECT_EQ(with_alpha->pixels, (std::vector<std::uint8_t>{3, 2, 1, 200, 6, 5, 4, 0}));

    // No alpha anywhere: mask byte 0 means opaque, anything else transparent.
    auto from_mask = icon_from_bgra(2, 1, {1, 2, 3, 0, 4, 5, 6, 0}, {0, 1});
    ASSERT_TRUE(from_mask);
    EXPECT_EQ(from_mask->pixels, (std::vector<std::uint8_t>{3, 2, 1, 255, 6, 5, 4, 0}));

    EXPECT_FALSE(icon_from_bgra(2, 1, {1, 2, 3, 0}, {}));              // too few pixels
    EXPECT_FALSE(icon_from_bgra(2, 1, {1, 2, 3, 0, 4, 5, 6, 0}, {0}));  // mask of the wrong size
    EXPECT_FALSE(icon_from_bgra(0, 0, {}, {}));
}

}  // namespace
}  // namespace zuvo::config
