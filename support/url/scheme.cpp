/*
 * Recognises the special schemes by exact text and gives their default ports, with both public
 * functions relying on classify().
 */
#include "support/url/scheme.h"

namespace zuvo::url {
namespace {

// Special schemes are told apart by length and first letter before one comparison.
enum class special : std::uint8_t { none, ftp, file, http, https, ws, wss };

special classify(std::string_view scheme) noexcept {
    // The length picks the case, so at most two strings are compared. Matching is case-sensitive:
    // "HTTP" gives none.
    switch (scheme.size()) {
        case 2: return scheme == "ws" ? special::ws : special::none;
        case 3:
            if (scheme == "wss") return special::wss;
            return scheme == "ftp" ? special::ftp : special::none;
        case 4:
            if (scheme == "http") return special::http;
            return scheme == "file" ? special::file : special::none;
        case 5: return scheme == "https" ? special::https : special::none;
        default: return special::none;
    }
}

}  // namespace

bool is_special_scheme(std::string_view scheme) noexcept { return classify(scheme) != special::none; }

std::optional<std::uint16_t> default_port(std::string_view scheme) noexcept {
    switch (classify(scheme)) {
        case special::ftp: return 21;
        case special::http:
        case special::ws: return 80;
        case special::https:
        case special::wss: return 443;
        // "file" is special but has no default port, so a null result does not show that a scheme
        // is not special.
        case special::file:
        case special::none: break;
    }
    // Every enumerator is listed above instead of a default label, which lets a compiler warn when
    // a new one is not handled.
    return std::nullopt;
}

}  // namespace zuvo::url
