#pragma once
// Which entry of a release manifest belongs to this program: the platform key, from the update
// target, the architecture and the installer kind.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuvo::update {

// The installer kind text for a build's installer-kind marker: "nsis", "msi", "deb", "rpm",
// "appimage", or "unknown" for any other marker.
std::string installer_kind_text(std::string_view marker);

// "-" and the kind text for the known kinds; nothing for "unknown".
std::optional<std::string> platform_key_suffix(std::string_view kind_text);

// The keys to try, in order: target-arch with the kind's suffix when it has one, then target-arch.
std::vector<std::string> candidate_platform_keys(std::string_view target, std::string_view arch,
                                                 std::string_view kind_text);

}  // namespace zuvo::update
