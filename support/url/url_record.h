#pragma once
// The parts of a parsed URL, as the URL parser builds them. The path is kept serialised: a
// list path ["a", "b"] is "/a/b" (each segment after a "/", so the empty list is "" and a list
// holding one empty segment is "/"), an opaque path is its text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zuvo::url {

struct url_record {
    std::string scheme;
    std::string username;
    std::string password;
    std::optional<std::string> host;  // serialised; "" is the empty host
    std::optional<std::uint16_t> port;
    std::string path;
    bool opaque_path = false;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool includes_credentials() const noexcept { return !username.empty() || !password.empty(); }

    // The first segment of a list path (empty when there is none).
    std::string_view first_path_segment() const noexcept {
        if (path.empty()) return {};
        const std::size_t end = path.find('/', 1);
        return std::string_view(path).substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    bool path_has_one_segment() const noexcept { return !path.empty() && path.rfind('/') == 0; }
};

// "C:" or "C|" (any ASCII letter); the normalised form has ":".
constexpr bool is_ascii_alpha(int c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_windows_drive_letter(std::string_view s) noexcept {
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
constexpr bool is_normalized_windows_drive_letter(std::string_view s) noexcept {
    return is_windows_drive_letter(s) && s[1] == ':';
}

// Serialises the whole URL; with `exclude_fragment` the "#..." part is left out.
std::string serialize(const url_record& record, bool exclude_fragment = false);

}  // namespace zuvo::url
