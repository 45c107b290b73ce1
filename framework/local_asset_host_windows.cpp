#include "framework/local_assets.h"

namespace zuvo::fw {

namespace {
// The web engine intercepts exactly this scheme with the local asset host at the default port and
// answers from the asset table; nothing of it reaches the network.
constexpr std::string_view local_asset_web_scheme = "http";
}  // namespace

std::string local_asset_url(std::string_view path) {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return std::string(local_asset_web_scheme) + "://" + std::string(local_asset_host) + "/" + std::string(path);
}

// "zuvo-shell" is no scheme of the Windows engine's: an address of it is judged as any unknown one.
bool is_local_asset_scheme(std::string_view) { return false; }

bool is_local_asset_address(std::string_view scheme, std::string_view host, std::optional<std::uint16_t> port) {
    return scheme == local_asset_web_scheme && host == local_asset_host && !port;
}

}  // namespace zuvo::fw
