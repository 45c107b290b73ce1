/*
 * Compares the version named in a signature's trusted comment with the version an endpoint offers.
 * The field is found first; if it is absent, the caller's flag decides the outcome, and otherwise
 * the two versions must match. The comment has to be verified before it gets here, since this code
 * takes its text as given.
 */
#include "src/update/signed_version.h"

#include <optional>
#include <string>

#include "support/semver.h"

namespace zuvo::update {

std::optional<std::string_view> signed_version_field(std::string_view trusted_comment) {
    constexpr std::string_view prefix = "version:";
    std::size_t start = 0;
    while (true) {
        // In "timestamp:1", a tab and "version:1.2.0", the first tab is at 11, so the second field
        // starts at 12 and yields "1.2.0". The last field has no tab and runs to the end. The
        // returned view points into `trusted_comment` and must not outlive its text.
        const std::size_t tab = trusted_comment.find('\t', start);
        const std::string_view field =
            trusted_comment.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (field.starts_with(prefix)) return field.substr(prefix.size());
        if (tab == std::string_view::npos) return std::nullopt;
        start = tab + 1;
    }
}

namespace {

std::string_view without_leading_v(std::string_view text) {
    const std::size_t first = text.find_first_not_of('v');
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

bool same_version(std::string_view signed_version, std::string_view offered_version) {
    auto signed_parsed = semver::parse(without_leading_v(signed_version));
    auto offered_parsed = semver::parse(without_leading_v(offered_version));
    // "v1.2.0" matches "1.2.0", but "1.2.0+a" does not match "1.2.0+b". If either text is not a
    // semantic version, both must be equal character for character, with any leading 'v' included.
    if (signed_parsed && offered_parsed) return *signed_parsed == *offered_parsed;  // build metadata too
    return signed_version == offered_version;
}

}  // namespace

result<void> check_signed_version(std::string_view trusted_comment, std::string_view offered_version,
                                  bool require_signed_version) {
    const auto signed_version = signed_version_field(trusted_comment);
    // A bare "version:" counts as present: its empty text goes on to the comparison, even when no
    // signed version is required.
    if (!signed_version) {
        if (!require_signed_version) return {};
        return fail(
            "The update signature does not specify the version it was signed for, which `requireSignedVersion` "
            "requires. Re-sign and re-publish this release, or disable `requireSignedVersion`.");
    }
    if (same_version(*signed_version, offered_version)) return {};
    return fail("The update was signed for version " + std::string(*signed_version) +
                " but the update endpoint announced version " + std::string(offered_version) +
                ". The endpoint response may have been tampered with to force installing a different release.");
}

}  // namespace zuvo::update
