#pragma once
// The local asset host serving the built-in pages. Where it lives depends on the web engine: on
// Linux the built-in pages have a scheme of their own, "zuvo-shell://shell.localhost/"; on
// Windows the engine answers "http://shell.localhost/" itself, at the default port only
// (local_asset_host_windows.cpp). Everything that asks whether an address is the local asset
// host asks these functions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/app_config.h"

namespace zuvo::fw {

// The built-in pages' scheme where they have one of their own (it is registered with the engine
// on Linux only).
inline constexpr std::string_view local_asset_scheme = "zuvo-shell";
inline constexpr std::string_view local_asset_host = "shell.localhost";

// The address of the built-in page `path` (its leading slash optional): "zuvo-shell://
// shell.localhost/index.html" on Linux, "http://shell.localhost/index.html" on Windows.
std::string local_asset_url(std::string_view path);

// True for the built-in pages' own scheme, which always stays in the window. None on Windows.
bool is_local_asset_scheme(std::string_view scheme);

// True for an address of the local asset host, given as a parsed URL's scheme, host and port (no
// port for the scheme's default). On Windows that is http at the default port only: at any other
// port, and over https, the host is a loopback name that any local process can answer.
bool is_local_asset_address(std::string_view scheme, std::string_view host, std::optional<std::uint16_t> port);

struct served_asset {
    std::string body;
    std::string content_type;
};

// Resolves a request path against the asset table: the path is cut at "?" or "#", percent
// escapes are decoded and one trailing "/" dropped; then the path, the path + ".html", the
// path + "/index.html" and finally "index.html" are tried in turn.
std::optional<served_asset> serve_local_asset(const app_config& config, std::string_view request_path);

}  // namespace zuvo::fw
