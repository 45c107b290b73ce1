#include "framework/local_assets.h"

namespace zuvo::fw {

std::string local_asset_url(std::string_view path) {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return std::string(local_asset_scheme) + "://" + std::string(local_asset_host) + "/" + std::string(path);
}

bool is_local_asset_scheme(std::string_view scheme) { return scheme == local_asset_scheme; }

bool is_local_asset_address(std::string_view scheme, std::string_view host, std::optional<std::uint16_t>) {
    return scheme == local_asset_scheme && host == local_asset_host;
}

}  // namespace zuvo::fw
