#pragma once
// The local asset host serving the built-in pages.
#include <optional>
#include <string>
#include <string_view>

#include "framework/app_config.h"

namespace zuvo::fw {

inline constexpr std::string_view local_asset_scheme = "zuvo-shell";
inline constexpr std::string_view local_asset_host = "shell.localhost";

// "zuvo-shell://shell.localhost/" followed by `path` without its leading slash.
std::string local_asset_url(std::string_view path);

struct served_asset {
    std::string body;
    std::string content_type;
};

// Resolves a request path against the asset table: the path is cut at "?" or "#", percent
// escapes are decoded and one trailing "/" dropped; then the path, the path + ".html", the
// path + "/index.html" and finally "index.html" are tried in turn.
std::optional<served_asset> serve_local_asset(const app_config& config, std::string_view request_path);

}  // namespace zuvo::fw
