// The local asset host's path rules over a small asset table.
#include <gtest/gtest.h>

#include "framework/local_assets.h"

namespace zuvo::fw {
namespace {

TEST(local_assets, resolves_request_paths_against_the_table) {
    app_config config;
    // Keys start with a slash and must match exactly, so any tolerance seen in the rows comes from
    // serve_local_asset and not from this table.
    config.asset = [](std::string_view key) -> std::optional<std::string> {
        if (key == "/index.html") return "INDEX";
        if (key == "/logo.png") return "PNG";
        if (key == "/docs.html") return "DOCS";
        if (key == "/guide/index.html") return "GUIDE";
        if (key == "/a b.png") return "SPACED";
        return std::nullopt;
    };
    struct row {
        std::string path, body, type;
    };
    // Query, fragment and a trailing slash are dropped and %20 is decoded before the lookup.
    // "/docs" finds "/docs.html" and "/guide" finds "/guide/index.html". A path that matches
    // nothing gets the index page, and the type follows the asset served: "/missing.js" comes back
    // as text/html.
    const std::vector<row> rows = {
        {"/index.html", "INDEX", "text/html"},
        {"/logo.png", "PNG", "image/png"},
        {"/logo.png?v=2#top", "PNG", "image/png"},
        {"/logo.png/", "PNG", "image/png"},
        {"/docs", "DOCS", "text/html"},
        {"/guide", "GUIDE", "text/html"},
        {"/a%20b.png", "SPACED", "image/png"},
        {"", "INDEX", "text/html"},
        {"/", "INDEX", "text/html"},
        {"/missing.js", "INDEX", "text/html"},
    };
    for (const auto& r : rows) {
        auto served = serve_local_asset(config, r.path);
        ASSERT_TRUE(served) << r.path;
        EXPECT_EQ(served->body, r.body) << r.path;
        EXPECT_EQ(served->content_type, r.type) << r.path;
    }
#ifdef _WIN32
    EXPECT_EQ(local_asset_url("index.html"), "http://shell.localhost/index.html");
    // A leading slash in the argument is not doubled; with or without it, one slash follows the
    // host.
    EXPECT_EQ(local_asset_url("/logo.png"), "http://shell.localhost/logo.png");
#else
    EXPECT_EQ(local_asset_url("index.html"), "zuvo-shell://shell.localhost/index.html");
#endif
}

}  // namespace
}  // namespace zuvo::fw
