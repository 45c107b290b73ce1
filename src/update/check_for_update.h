#pragma once
// Asking the update endpoints whether a release newer than the running one exists.
#include <optional>
#include <string>

#include "src/update/http_session.h"
#include "src/update/update_settings.h"
#include "support/result.h"

namespace zuvo::update {

struct update_offer {
    std::string current_version;  // the Version text
    std::string version;          // the release's version in its normal form (no leading 'v')
    std::string package_url;
    std::string signature;        // Base64 of the minisign signature file
    update_settings settings;     // what downloading and installing need
    std::string platform_key = {};  // the candidate platform key that yielded url and signature
};

inline constexpr const char* no_valid_manifest_message = "Could not fetch a valid release JSON from the remote";

// The endpoints are asked one after the other. Nothing: no newer release, or an endpoint answered
// 204 No Content.
result<std::optional<update_offer>> check_for_update(const update_settings& settings,
                                                     const session_factory& sessions = https_sessions());

}  // namespace zuvo::update
