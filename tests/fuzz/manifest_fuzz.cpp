// Release manifests as an update host could send them: the strict JSON reader, the manifest
// reader and the platform entry choice must never crash, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "src/update/platform_key.h"
#include "src/update/release_manifest.h"
#include "support/json/strict_json.h"
#include "support/semver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    auto document = zuvo::json::parse_strict_json(body);
    if (!document) return 0;
    auto manifest = zuvo::update::read_release_manifest(*document);
    if (!manifest) return 0;
    // The version's text form must read back as the same version.
    const auto reread = zuvo::semver::parse(zuvo::semver::to_string(manifest->version));
    if (!reread || !(*reread == manifest->version)) __builtin_trap();
    for (const auto& key : zuvo::update::candidate_platform_keys("windows", "x86_64", "nsis")) {
        (void)zuvo::update::entry_for_platform(*manifest, key);
    }
    return 0;
}
