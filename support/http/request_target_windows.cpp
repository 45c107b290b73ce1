/*
 * Takes request URLs apart and puts redirect targets together using string operations alone, with
 * no network or name lookup. parse_request_target() produces the lower-case, bracket-free host
 * that is_loopback_host() expects. resolve_location() returns a URL string that has not been
 * validated, so it has to go through parse_request_target() before its parts can be used.
 */
#include "support/http/request_target_windows.h"

#include <charconv>
#include <cstdint>

#include "support/text/ascii_case.h"
#include "support/text/utf16.h"

namespace zuvo::http {
namespace {

// wchar_t is 16 bits on Windows, so each UTF-16 unit is copied over one to one.
std::wstring wide(std::string_view utf8) {
    const std::u16string units = text::utf8_to_utf16(utf8);
    return std::wstring(units.begin(), units.end());
}

}  // namespace

std::optional<request_target> parse_request_target(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return std::nullopt;
    const std::string scheme = text::ascii_lowercase(url.substr(0, scheme_end));
    if (scheme != "http" && scheme != "https") return std::nullopt;
    if (url.find_first_of(" \t\r\n") != std::string_view::npos) return std::nullopt;
    request_target t;
    t.secure = scheme == "https";
    std::string_view rest = url.substr(scheme_end + 3);
    // The fragment goes first, so a /, ? or @ inside it cannot affect where the authority ends.
    rest = rest.substr(0, rest.find('#'));
    const auto authority_end = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, authority_end);
    const std::string_view path_and_query = authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
    // User info is dropped and does not reach the result; the last @ marks its end.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && !after.starts_with(':')) return std::nullopt;
        if (!after.empty()) port = after.substr(1);
    } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) return std::nullopt;
    unsigned number = t.secure ? 443 : 80;
    if (!port.empty() && (std::from_chars(port.data(), port.data() + port.size(), number).ptr != port.data() + port.size() ||
                          number == 0 || number > 65535)) {
        return std::nullopt;
    }
    t.host = text::ascii_lowercase(host);
    // The brackets removed from host are put back here for IPv6, so "[::1]" gives host "::1" and
    // connect_name "[::1]".
    t.connect_name = wide(authority.starts_with('[') ? "[" + t.host + "]" : t.host);
    t.port = static_cast<unsigned short>(number);
    t.path_and_query = path_and_query.starts_with('/') ? wide(path_and_query) : L"/" + wide(path_and_query);
    return t;
}

// The comparison is exact, so the host must already be lower case and without brackets. Numeric
// forms are read in one to four parts, each decimal, octal (leading 0) or hex (leading 0x).
bool is_loopback_host(std::string_view host) {
    if (host == "localhost" || host == "::1") return true;
    // 127.0.0.0/8, in the dotted forms that name resolution accepts (127.1 is 127.0.0.1).
    std::uint64_t parts[4] = {};
    int count = 0;
    std::size_t start = 0;
    while (true) {
        // Stops a fifth part before it is written past the end of the array.
        if (count == 4) return false;
        const std::size_t dot = host.find('.', start);
        const std::string_view part = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Ten characters at most cannot overflow 64 bits in any of the three bases.
        if (part.empty() || part.size() > 10) return false;
        int base = 10;
        std::string_view digits = part;
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            base = 16;
            digits.remove_prefix(2);
        } else if (digits.size() > 1 && digits[0] == '0') {
            base = 8;
            digits.remove_prefix(1);
        }
        if (std::from_chars(digits.data(), digits.data() + digits.size(), parts[count], base).ptr !=
            digits.data() + digits.size()) {
            return false;
        }
        ++count;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // The last part fills the bytes the earlier ones leave.
    for (int i = 0; i + 1 < count; ++i) {
        if (parts[i] > 255) return false;
    }
    // With count parts the last one covers 5 - count bytes. In "127.1" it may be up to 2^24 - 1; a
    // single number may fill all 32 bits.
    if (parts[count - 1] >= (std::uint64_t{1} << (8 * (5 - count)))) return false;
    // A single number holds the whole address, so its top byte is shifted down: 2130706433 >> 24
    // is 127.
    const std::uint64_t first_byte = count == 1 ? parts[0] >> 24 : parts[0];
    return first_byte == 127;
}

namespace {

// RFC 3986 section 5.2.4: the path without its "." and ".." segments.
std::string remove_dot_segments(std::string_view input) {
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            // Drops the segment and the last one written. "/a/b/../c" has "/a/b" in the output
            // here, which shrinks to "/a", and ends as "/a/c". With no output left nothing is
            // removed, so the path cannot climb above the root.
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const auto last = output.rfind('/');
            output.erase(last == std::string::npos ? 0 : last);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // Searching from 1 keeps the leading slash with its segment.
            const auto next = input.find('/', 1);
            output.append(input.substr(0, next));
            input = next == std::string_view::npos ? std::string_view() : input.substr(next);
        }
    }
    return output;
}

}  // namespace

std::string resolve_location(const std::string& base, std::string_view location) {
    location = location.substr(0, location.find('#'));
    const auto colon = location.find(':');
    const auto delimiter = location.find_first_of("/?#");
    // A colon before any /, ? or # ends a scheme, so the location is already absolute and is
    // returned without its fragment but otherwise unchanged.
    if (colon != std::string_view::npos && colon > 0 && (delimiter == std::string_view::npos || colon < delimiter)) {
        return std::string(location);
    }
    const std::string_view base_view = std::string_view(base).substr(0, base.find('#'));
    const auto scheme_end = base_view.find("://");
    const std::string_view scheme = base_view.substr(0, scheme_end);
    if (location.starts_with("//")) return std::string(scheme) + ":" + std::string(location);
    const auto authority_end = base_view.find_first_of("/?", scheme_end + 3);
    const std::string_view origin = base_view.substr(0, authority_end);
    const std::string_view base_rest = authority_end == std::string_view::npos ? std::string_view() : base_view.substr(authority_end);
    const std::string_view base_path = base_rest.substr(0, base_rest.find('?'));
    // An empty or fragment-only location means the base itself, query included.
    if (location.empty()) return std::string(base_view);
    if (location.starts_with('?')) return std::string(origin) + std::string(base_path.empty() ? "/" : base_path) + std::string(location);
    const std::string_view path = location.substr(0, location.find('?'));
    const std::string_view query = location.substr(path.size());
    std::string merged;
    if (path.starts_with('/')) {
        merged = std::string(path);
    } else {
        const auto last_slash = base_path.rfind('/');
        merged = (last_slash == std::string_view::npos ? std::string("/") : std::string(base_path.substr(0, last_slash + 1))) +
                 std::string(path);
    }
    // The query is added after the dot segments are removed, so dots inside it stay untouched.
    return std::string(origin) + remove_dot_segments(merged) + std::string(query);
}

}  // namespace zuvo::http
