#include "support/url/parser.h"

#include <string>

#include "support/text/ascii_case.h"
#include "support/url/host.h"
#include "support/url/percent_encode.h"
#include "support/url/scheme.h"

// Invariants of the machine below:
// - `pointer` indexes bytes of the (cleaned) input; `c` is the byte there, or end_of_input past
//   the end. Every state reads ASCII delimiters only, so a multi-byte code point can be handled
//   byte by byte: each of its bytes is in every percent-encode set or copied as it is.
// - After each step the loop ends when `pointer` is at the end; otherwise it moves one byte on.
//   A step that "decreases the pointer" makes the next step see the same byte again.
// - `special` always tells whether `url.scheme` is a special scheme.

namespace zuvo::url {
namespace {

constexpr int end_of_input = -1;

constexpr bool is_c0_control_or_space(unsigned char c) noexcept { return c <= 0x20; }
constexpr bool is_ascii_digit(int c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_alphanumeric(int c) noexcept { return is_ascii_alpha(c) || is_ascii_digit(c); }
// `c` is an ASCII letter or digit here.
constexpr char to_ascii_lower(int c) noexcept { return text::to_ascii_lower(static_cast<char>(c)); }
using text::equals_ignoring_ascii_case;

bool is_single_dot_segment(std::string_view s) noexcept { return s == "." || equals_ignoring_ascii_case(s, "%2e"); }

bool is_double_dot_segment(std::string_view s) noexcept {
    return s == ".." || equals_ignoring_ascii_case(s, ".%2e") || equals_ignoring_ascii_case(s, "%2e.") ||
           equals_ignoring_ascii_case(s, "%2e%2e");
}

// A Windows drive letter followed by the end or by one of / \ ? #.
bool starts_with_windows_drive_letter(std::string_view s) noexcept {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
    if (s.size() == 2) return true;
    const char third = s[2];
    return third == '/' || third == '\\' || third == '?' || third == '#';
}

// The base's credentials, host and port, as a relative reference keeps them.
void take_authority(url_record& url, const url_record& base) {
    url.username = base.username;
    url.password = base.password;
    url.host = base.host;
    url.port = base.port;
}

// Removes the last path segment, except a file URL's lone drive letter.
void shorten_path(url_record& url) {
    if (url.scheme == "file" && url.path_has_one_segment() &&
        is_normalized_windows_drive_letter(url.first_path_segment())) {
        return;
    }
    const std::size_t last_slash = url.path.rfind('/');
    if (last_slash != std::string::npos) url.path.erase(last_slash);
}

// The input without leading and trailing C0 controls and spaces (only when parsing afresh).
std::string_view trim_c0_control_or_space(std::string_view input) noexcept {
    while (!input.empty() && is_c0_control_or_space(static_cast<unsigned char>(input.front()))) input.remove_prefix(1);
    while (!input.empty() && is_c0_control_or_space(static_cast<unsigned char>(input.back()))) input.remove_suffix(1);
    return input;
}

bool has_tab_or_newline(std::string_view input) noexcept {
    for (char c : input) {
        if (c == '\t' || c == '\n' || c == '\r') return true;
    }
    return false;
}

std::string without_tab_or_newline(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (char c : input) {
        if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
    }
    return out;
}

}  // namespace

zuvo::result<void> basic_parse(std::string_view raw_input, const url_record* base, url_record& url,
                               std::optional<parse_state> state_override) {
    const bool has_override = state_override.has_value();
    std::string_view input = has_override ? raw_input : trim_c0_control_or_space(raw_input);
    std::string cleaned;  // a copy only when tabs or newlines must go
    if (has_tab_or_newline(input)) {
        cleaned = without_tab_or_newline(input);
        input = cleaned;
    }

    parse_state state = state_override.value_or(parse_state::scheme_start);
    std::string buffer;
    bool at_sign_seen = false;
    bool inside_brackets = false;
    bool password_token_seen = false;
    bool special = is_special_scheme(url.scheme);
    const auto size = static_cast<std::ptrdiff_t>(input.size());
    const auto at = [&](std::ptrdiff_t i) -> int {
        return i >= 0 && i < size ? static_cast<unsigned char>(input[static_cast<std::size_t>(i)]) : end_of_input;
    };

    for (std::ptrdiff_t pointer = 0;; ++pointer) {
        const int c = at(pointer);
        switch (state) {
            case parse_state::scheme_start:
                // An ASCII letter starts a scheme; anything else means there is none.
                if (is_ascii_alpha(c)) {
                    buffer.push_back(to_ascii_lower(c));
                    state = parse_state::scheme;
                } else if (!has_override) {
                    state = parse_state::no_scheme;
                    --pointer;
                } else {
                    return zuvo::fail("invalid scheme");
                }
                break;

            case parse_state::scheme:
                // Letters, digits, + - . continue the scheme; ":" ends it; anything else means the
                // input has no scheme after all, and parsing starts over.
                if (is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.') {
                    buffer.push_back(to_ascii_lower(c));
                } else if (c == ':') {
                    if (has_override) {
                        // A setter may not switch between special and non-special, nor make a URL
                        // with credentials, a port or an empty host into a file URL.
                        if (special != is_special_scheme(buffer)) return {};
                        if ((url.includes_credentials() || url.port) && buffer == "file") return {};
                        if (url.scheme == "file" && url.host && url.host->empty()) return {};
                    }
                    url.scheme = std::move(buffer);
                    buffer.clear();
                    special = is_special_scheme(url.scheme);
                    if (has_override) {
                        if (url.port && url.port == default_port(url.scheme)) url.port.reset();
                        return {};
                    }
                    if (url.scheme == "file") {
                        state = parse_state::file;
                    } else if (special && base != nullptr && base->scheme == url.scheme) {
                        state = parse_state::special_relative_or_authority;
                    } else if (special) {
                        state = parse_state::special_authority_slashes;
                    } else if (at(pointer + 1) == '/') {
                        state = parse_state::path_or_authority;
                        ++pointer;
                    } else {
                        url.path.clear();
                        url.opaque_path = true;
                        state = parse_state::opaque_path;
                    }
                } else if (!has_override) {
                    buffer.clear();
                    state = parse_state::no_scheme;
                    pointer = -1;
                } else {
                    return zuvo::fail("invalid scheme");
                }
                break;

            case parse_state::no_scheme:
                // Without a scheme the input is relative: it needs a base, and a base with an
                // opaque path takes only a fragment.
                if (base == nullptr || (base->opaque_path && c != '#')) {
                    return zuvo::fail("missing-scheme-non-relative-URL");
                } else if (base->opaque_path && c == '#') {
                    url.scheme = base->scheme;
                    special = is_special_scheme(url.scheme);
                    url.path = base->path;
                    url.opaque_path = true;
                    url.query = base->query;
                    url.fragment.emplace();
                    state = parse_state::fragment;
                } else if (base->scheme != "file") {
                    state = parse_state::relative;
                    --pointer;
                } else {
                    state = parse_state::file;
                    --pointer;
                }
                break;

            case parse_state::special_relative_or_authority:
                // "//" after a special scheme that matches the base's starts an authority.
                if (c == '/' && at(pointer + 1) == '/') {
                    state = parse_state::special_authority_ignore_slashes;
                    ++pointer;
                } else {
                    state = parse_state::relative;
                    --pointer;
                }
                break;

            case parse_state::path_or_authority:
                // A second "/" after "scheme:/" starts an authority.
                if (c == '/') {
                    state = parse_state::authority;
                } else {
                    state = parse_state::path;
                    --pointer;
                }
                break;

            case parse_state::relative:
                // Resolve against the base: a slash keeps only its scheme, otherwise its
                // authority and path are taken and the input replaces query, fragment or the
                // last path segment.
                url.scheme = base->scheme;
                special = is_special_scheme(url.scheme);
                if (c == '/' || (special && c == '\\')) {
                    state = parse_state::relative_slash;
                } else {
                    take_authority(url, *base);
                    url.path = base->path;
                    url.query = base->query;
                    if (c == '?') {
                        url.query.emplace();
                        state = parse_state::query;
                    } else if (c == '#') {
                        url.fragment.emplace();
                        state = parse_state::fragment;
                    } else if (c != end_of_input) {
                        url.query.reset();
                        shorten_path(url);
                        state = parse_state::path;
                        --pointer;
                    }
                }
                break;

            case parse_state::relative_slash:
                // "//" (or "\\" for special URLs) starts an authority; one slash is an absolute
                // path on the base's authority.
                if (special && (c == '/' || c == '\\')) {
                    state = parse_state::special_authority_ignore_slashes;
                } else if (c == '/') {
                    state = parse_state::authority;
                } else {
                    take_authority(url, *base);
                    state = parse_state::path;
                    --pointer;
                }
                break;

            case parse_state::special_authority_slashes:
                // Expect "//"; go on to the authority without them if they are missing.
                if (c == '/' && at(pointer + 1) == '/') {
                    state = parse_state::special_authority_ignore_slashes;
                    ++pointer;
                } else {
                    state = parse_state::special_authority_ignore_slashes;
                    --pointer;
                }
                break;

            case parse_state::special_authority_ignore_slashes:
                // Skip any further slashes and backslashes.
                if (c != '/' && c != '\\') {
                    state = parse_state::authority;
                    --pointer;
                }
                break;

            case parse_state::authority:
                // Collect up to the end of the authority; each "@" turns what came before into
                // credentials (the last "@" wins, earlier ones become "%40"). At the end, go back
                // and read the rest again as the host.
                if (c == '@') {
                    if (at_sign_seen) buffer.insert(0, "%40");
                    at_sign_seen = true;
                    for (char byte : buffer) {
                        if (byte == ':' && !password_token_seen) {
                            password_token_seen = true;
                            continue;
                        }
                        percent_encode_append(password_token_seen ? url.password : url.username,
                                              static_cast<unsigned char>(byte), encode_set::userinfo);
                    }
                    buffer.clear();
                } else if (c == end_of_input || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
                    if (at_sign_seen && buffer.empty()) return zuvo::fail("host-missing");
                    pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
                    buffer.clear();
                    state = parse_state::host;
                } else {
                    // Ordinary characters up to the next one that matters, in one go.
                    std::ptrdiff_t end = pointer + 1;
                    for (int next = at(end); next != end_of_input && next != '@' && next != '/' && next != '?' &&
                                             next != '#' && !(special && next == '\\');
                         next = at(++end)) {
                    }
                    buffer.append(
                        input.substr(static_cast<std::size_t>(pointer), static_cast<std::size_t>(end - pointer)));
                    pointer = end - 1;
                }
                break;

            case parse_state::host:
            case parse_state::hostname:
                // Collect the host up to ":" (outside brackets) or the end of the authority.
                if (has_override && url.scheme == "file") {
                    --pointer;
                    state = parse_state::file_host;
                } else if (c == ':' && !inside_brackets) {
                    if (buffer.empty()) return zuvo::fail("host-missing");
                    if (state_override == parse_state::hostname) return zuvo::fail("unexpected port");
                    auto host = parse_host(buffer, !special);
                    if (!host) return host.failure();
                    url.host = std::move(host.value());
                    buffer.clear();
                    state = parse_state::port;
                } else if (c == end_of_input || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
                    --pointer;
                    if (special && buffer.empty()) return zuvo::fail("host-missing");
                    if (has_override && buffer.empty() && (url.includes_credentials() || url.port)) return {};
                    auto host = parse_host(buffer, !special);
                    if (!host) return host.failure();
                    url.host = std::move(host.value());
                    buffer.clear();
                    state = parse_state::path_start;
                    if (has_override) return {};
                } else {
                    if (c == '[') inside_brackets = true;
                    if (c == ']') inside_brackets = false;
                    // Ordinary characters up to the next one that matters, in one go.
                    std::ptrdiff_t end = pointer + 1;
                    for (int next = at(end); next != end_of_input && next != ':' && next != '/' && next != '?' &&
                                             next != '#' && next != '[' && next != ']' && !(special && next == '\\');
                         next = at(++end)) {
                    }
                    buffer.append(
                        input.substr(static_cast<std::size_t>(pointer), static_cast<std::size_t>(end - pointer)));
                    pointer = end - 1;
                }
                break;

            case parse_state::port:
                // Digits up to the end of the authority; the scheme's default port becomes null.
                if (is_ascii_digit(c)) {
                    buffer.push_back(static_cast<char>(c));
                } else if (c == end_of_input || c == '/' || c == '?' || c == '#' || (special && c == '\\') ||
                           has_override) {
                    if (!buffer.empty()) {
                        std::uint32_t port = 0;
                        for (char digit : buffer) {
                            port = port * 10 + static_cast<std::uint32_t>(digit - '0');
                            if (port > 0xFFFF) return zuvo::fail("port-out-of-range");
                        }
                        url.port = static_cast<std::uint16_t>(port);
                        if (url.port == default_port(url.scheme)) url.port.reset();
                        buffer.clear();
                        if (has_override) return {};
                    }
                    if (has_override) return zuvo::fail("port-invalid");
                    state = parse_state::path_start;
                    --pointer;
                } else {
                    return zuvo::fail("port-invalid");
                }
                break;

            case parse_state::file:
                // A file URL: slashes lead to a host; otherwise resolve against a file base.
                url.scheme = "file";
                special = true;
                url.host.emplace();
                if (c == '/' || c == '\\') {
                    state = parse_state::file_slash;
                } else if (base != nullptr && base->scheme == "file") {
                    url.host = base->host;
                    url.path = base->path;
                    url.query = base->query;
                    if (c == '?') {
                        url.query.emplace();
                        state = parse_state::query;
                    } else if (c == '#') {
                        url.fragment.emplace();
                        state = parse_state::fragment;
                    } else if (c != end_of_input) {
                        url.query.reset();
                        // A drive letter starts a new path rather than a sibling of the base's.
                        if (!starts_with_windows_drive_letter(input.substr(static_cast<std::size_t>(pointer)))) {
                            shorten_path(url);
                        } else {
                            url.path.clear();
                        }
                        state = parse_state::path;
                        --pointer;
                    }
                } else {
                    state = parse_state::path;
                    --pointer;
                }
                break;

            case parse_state::file_slash:
                // "//" starts a file host; one slash keeps the base's host and drive letter.
                if (c == '/' || c == '\\') {
                    state = parse_state::file_host;
                } else {
                    if (base != nullptr && base->scheme == "file") {
                        url.host = base->host;
                        if (!starts_with_windows_drive_letter(input.substr(static_cast<std::size_t>(pointer))) &&
                            is_normalized_windows_drive_letter(base->first_path_segment())) {
                            url.path.push_back('/');
                            url.path.append(base->first_path_segment());
                        }
                    }
                    state = parse_state::path;
                    --pointer;
                }
                break;

            case parse_state::file_host:
                // The host of a file URL; a drive letter in its place is really the path, and
                // "localhost" means the empty host.
                if (c == end_of_input || c == '/' || c == '\\' || c == '?' || c == '#') {
                    --pointer;
                    if (!has_override && is_windows_drive_letter(buffer)) {
                        state = parse_state::path;  // the buffer is kept: it starts the path
                    } else if (buffer.empty()) {
                        url.host.emplace();
                        if (has_override) return {};
                        state = parse_state::path_start;
                    } else {
                        auto host = parse_host(buffer, !special);
                        if (!host) return host.failure();
                        if (host.value() == "localhost") host.value().clear();
                        url.host = std::move(host.value());
                        if (has_override) return {};
                        buffer.clear();
                        state = parse_state::path_start;
                    }
                } else {
                    buffer.push_back(static_cast<char>(c));
                }
                break;

            case parse_state::path_start:
                // Special URLs always have a path; others may go straight to query or fragment.
                if (special) {
                    state = parse_state::path;
                    if (c != '/' && c != '\\') --pointer;
                } else if (!has_override && c == '?') {
                    url.query.emplace();
                    state = parse_state::query;
                } else if (!has_override && c == '#') {
                    url.fragment.emplace();
                    state = parse_state::fragment;
                } else if (c != end_of_input) {
                    state = parse_state::path;
                    if (c != '/') --pointer;
                } else if (has_override && !url.host) {
                    url.path.push_back('/');
                }
                break;

            case parse_state::path: {
                // A segment ends at a slash (or backslash for special URLs), at "?" or "#" (not for
                // the pathname setter), or at the end; "." and ".." segments are resolved.
                const auto ends_segment = [&](int ch) {
                    return ch == end_of_input || ch == '/' || (special && ch == '\\') ||
                           (!has_override && (ch == '?' || ch == '#'));
                };
                if (ends_segment(c)) {
                    const bool slash = c == '/' || (special && c == '\\');
                    if (is_double_dot_segment(buffer)) {
                        shorten_path(url);
                        if (!slash) url.path.push_back('/');
                    } else if (is_single_dot_segment(buffer) && !slash) {
                        url.path.push_back('/');
                    } else if (!is_single_dot_segment(buffer)) {
                        if (url.scheme == "file" && url.path.empty() && is_windows_drive_letter(buffer)) {
                            buffer[1] = ':';
                        }
                        url.path.push_back('/');
                        url.path.append(buffer);
                    }
                    buffer.clear();
                    if (c == '?') {
                        url.query.emplace();
                        state = parse_state::query;
                    }
                    if (c == '#') {
                        url.fragment.emplace();
                        state = parse_state::fragment;
                    }
                } else {
                    // The rest of the segment in one go.
                    std::ptrdiff_t end = pointer + 1;
                    while (!ends_segment(at(end))) ++end;
                    percent_encode_append(
                        buffer,
                        input.substr(static_cast<std::size_t>(pointer), static_cast<std::size_t>(end - pointer)),
                        encode_set::path);
                    pointer = end - 1;
                }
                break;
            }

            case parse_state::opaque_path:
                // Everything up to "?" or "#"; a space right before either is encoded so that it
                // survives when the query or fragment is later removed.
                if (c == '?') {
                    url.query.emplace();
                    state = parse_state::query;
                } else if (c == '#') {
                    url.fragment.emplace();
                    state = parse_state::fragment;
                } else if (c == ' ') {
                    const int next = at(pointer + 1);
                    url.path.append(next == '?' || next == '#' ? "%20" : " ");
                } else if (c != end_of_input) {
                    percent_encode_append(url.path, static_cast<unsigned char>(c), encode_set::c0_control);
                }
                break;

            case parse_state::query: {
                // Up to "#" (not for the search setter) or the end, encoded with the query set
                // of the scheme's kind.
                if (!url.query) url.query.emplace();
                std::ptrdiff_t end = pointer;
                while (at(end) != end_of_input && (has_override || at(end) != '#')) ++end;
                percent_encode_append(
                    *url.query,
                    input.substr(static_cast<std::size_t>(pointer), static_cast<std::size_t>(end - pointer)),
                    special ? encode_set::special_query : encode_set::query);
                pointer = end;
                if (at(pointer) == '#') {
                    url.fragment.emplace();
                    state = parse_state::fragment;
                }
                break;
            }

            case parse_state::fragment:
                // The rest of the input, encoded with the fragment set.
                if (!url.fragment) url.fragment.emplace();
                if (c != end_of_input) {
                    percent_encode_append(*url.fragment, input.substr(static_cast<std::size_t>(pointer)),
                                          encode_set::fragment);
                    pointer = size;
                }
                break;
        }
        if (pointer >= size) break;
    }
    return {};
}

}  // namespace zuvo::url
