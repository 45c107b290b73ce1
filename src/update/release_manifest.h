#pragma once
// The release manifest an update endpoint answers with: the release's version, optional notes
// and publication time, and where each platform's package and signature are.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/result.h"
#include "support/rfc3339.h"
#include "support/semver.h"

namespace zuvo::update {

struct platform_entry {
    std::string url;
    std::string signature;
};

struct release_manifest {
    semver::version version;
    std::optional<std::string> notes;
    std::optional<rfc3339::date_time> pub_date;
    // Present when the manifest has "platforms"; then the top-level url and signature are ignored.
    std::optional<std::map<std::string, platform_entry>> platforms;
    std::optional<std::string> url;
    std::optional<std::string> signature;
};

// Reads a manifest from parsed JSON. Every rule broken makes the whole manifest invalid.
result<release_manifest> read_release_manifest(const nlohmann::json& document);

// The package URL and signature a platform key yields, or nothing when the manifest has none for
// it. A manifest without "platforms" yields its top-level pair for every key.
std::optional<platform_entry> entry_for_platform(const release_manifest& manifest, const std::string& platform_key);

}  // namespace zuvo::update
