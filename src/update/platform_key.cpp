/*
 * Builds the manifest keys a program looks itself up by, the most specific first. One list of
 * known kinds decides both which markers are kept and which get a suffix, so the two cannot
 * disagree.
 */
#include "src/update/platform_key.h"

#include <array>

namespace zuvo::update {
namespace {

constexpr std::array<std::string_view, 5> known_kinds = {"nsis", "msi", "deb", "rpm", "appimage"};

bool is_known_kind(std::string_view kind) {
    for (const auto known : known_kinds) {
        if (known == kind) return true;
    }
    return false;
}

}  // namespace

std::string installer_kind_text(std::string_view marker) {
    return is_known_kind(marker) ? std::string(marker) : std::string("unknown");
}

std::optional<std::string> platform_key_suffix(std::string_view kind_text) {
    if (!is_known_kind(kind_text)) return std::nullopt;
    return "-" + std::string(kind_text);
}

std::vector<std::string> candidate_platform_keys(std::string_view target, std::string_view arch,
                                                 std::string_view kind_text) {
    const std::string base = std::string(target) + "-" + std::string(arch);
    std::vector<std::string> keys;
    // "windows", "x86_64" and "msi" give "windows-x86_64-msi", then "windows-x86_64". An unknown
    // kind has no suffix and leaves only the second.
    if (const auto suffix = platform_key_suffix(kind_text)) keys.push_back(base + *suffix);
    keys.push_back(base);
    return keys;
}

}  // namespace zuvo::update
