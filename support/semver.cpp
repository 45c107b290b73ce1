/*
 * Splits version text into three numbers and two identifier lists, writes it back, and orders
 * versions. parse cuts the text at its separators first and validates the pieces afterwards,
 * returning the first error. Both orderings share one identifier comparison: precedence applies it
 * to the pre-release lists, and the fuller ordering applies it again to build metadata to break
 * ties. Identifiers stay as strings, so their numeric values have no size limit.
 */
#include "support/semver.h"

#include <algorithm>
#include <limits>

namespace zuvo::semver {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// An empty identifier does not count as numeric, although all_of alone would return true for it.
bool is_numeric(std::string_view identifier) {
    return !identifier.empty() && std::all_of(identifier.begin(), identifier.end(), is_digit);
}

result<std::uint64_t> parse_number(std::string_view text, const char* part) {
    if (text.empty()) return fail(std::string("empty ") + part + " version number");
    if (!is_numeric(text)) return fail(std::string("invalid character in ") + part + " version number");
    if (text.size() > 1 && text[0] == '0') return fail(std::string("leading zero in ") + part + " version number");
    std::uint64_t value = 0;
    for (const char c : text) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying. With value 1844674407370955161, a next digit of 5
        // just fits the 64-bit maximum, while 6 lowers the limit to 1844674407370955160 and is
        // refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return fail(std::string(part) + " version number is too large");
        }
        value = value * 10 + digit;
    }
    return value;
}

// The text is what follows the '-' or '+'. Empty text, a leading or trailing dot and two dots in a
// row are all refused as an empty identifier.
result<std::vector<std::string>> parse_identifiers(std::string_view text, bool is_pre_release) {
    const char* what = is_pre_release ? "pre-release" : "build metadata";
    std::vector<std::string> identifiers;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view identifier =
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (identifier.empty()) return fail(std::string("empty identifier in ") + what);
        if (!std::all_of(identifier.begin(), identifier.end(), is_identifier_char)) {
            return fail(std::string("invalid character in ") + what);
        }
        // Applies to pre-releases only: "1.0.0-007" is refused but "1.0.0+007" is kept as written.
        // A lone "0" passes, and so does "0a", which is not numeric.
        if (is_pre_release && is_numeric(identifier) && identifier.size() > 1 && identifier[0] == '0') {
            return fail("leading zero in numeric pre-release identifier");
        }
        identifiers.emplace_back(identifier);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return identifiers;
}

// Digit strings of any length, compared by value; equal values then by text so that the order
// stays consistent with equality ("07" and "7" differ in build metadata).
std::strong_ordering compare_numeric(std::string_view a, std::string_view b) {
    // A string of zeros alone strips to nothing, so "0" and "00" have equal values.
    const auto strip = [](std::string_view s) {
        const std::size_t first = s.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view{} : s.substr(first);
    };
    const std::string_view sa = strip(a);
    const std::string_view sb = strip(b);
    // Without leading zeros, more digits means a larger number, so "10" sorts above "9". At equal
    // length, text order is also numeric order, and no conversion that could overflow is needed.
    if (sa.size() != sb.size()) return sa.size() <=> sb.size();
    if (const auto by_value = sa.compare(sb) <=> 0; by_value != 0) return by_value;
    // Reached only when the values are equal; "07" then sorts before "7".
    return a.compare(b) <=> 0;
}

std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
    const bool a_numeric = is_numeric(a);
    const bool b_numeric = is_numeric(b);
    if (a_numeric && b_numeric) return compare_numeric(a, b);
    // A numeric identifier sorts below one with letters or hyphens, so "1" comes before "alpha".
    if (a_numeric != b_numeric) return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;  // ASCII order
}

std::strong_ordering compare_identifier_lists(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (const auto order = compare_identifier(a[i], b[i]); order != 0) return order;
    }
    // When one list is a prefix of the other, the shorter comes first: "alpha" before "alpha.1".
    return a.size() <=> b.size();
}

}  // namespace

result<version> parse(std::string_view text) {
    version v;
    // The build metadata starts at the first '+'; the pre-release at the first '-' before it.
    std::string_view rest = text;
    // The '+' must be found before the '-', because build metadata may contain hyphens:
    // "1.0.0+a-b" has no pre-release. In "1.0.0-a-b" only the first hyphen splits, leaving "a-b".
    const std::size_t plus = rest.find('+');
    std::string_view build_text;
    // Tells "1.0.0+" from "1.0.0". Both leave build_text empty, but only the first goes on to
    // parse_identifiers, which refuses it.
    bool has_build = false;
    if (plus != std::string_view::npos) {
        build_text = rest.substr(plus + 1);
        rest = rest.substr(0, plus);
        has_build = true;
    }
    const std::size_t dash = rest.find('-');
    std::string_view pre_text;
    bool has_pre = false;
    if (dash != std::string_view::npos) {
        pre_text = rest.substr(dash + 1);
        rest = rest.substr(0, dash);
        has_pre = true;
    }

    const std::size_t first_dot = rest.find('.');
    const std::size_t second_dot = first_dot == std::string_view::npos ? first_dot : rest.find('.', first_dot + 1);
    if (first_dot == std::string_view::npos || second_dot == std::string_view::npos) {
        return fail("a version needs major, minor and patch numbers separated by '.'");
    }
    auto major = parse_number(rest.substr(0, first_dot), "major");
    if (!major) return major.failure();
    auto minor = parse_number(rest.substr(first_dot + 1, second_dot - first_dot - 1), "minor");
    if (!minor) return minor.failure();
    auto patch = parse_number(rest.substr(second_dot + 1), "patch");
    if (!patch) return patch.failure();
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;

    if (has_pre) {
        auto identifiers = parse_identifiers(pre_text, true);
        if (!identifiers) return identifiers.failure();
        v.pre_release = std::move(*identifiers);
    }
    if (has_build) {
        auto identifiers = parse_identifiers(build_text, false);
        if (!identifiers) return identifiers.failure();
        v.build = std::move(*identifiers);
    }
    return v;
}

std::string to_string(const version& v) {
    std::string out = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
    const auto append = [&out](char lead, const std::vector<std::string>& identifiers) {
        // An empty list writes no separator either, so text accepted by parse comes back
        // unchanged.
        if (identifiers.empty()) return;
        out += lead;
        for (std::size_t i = 0; i < identifiers.size(); ++i) {
            if (i > 0) out += '.';
            out += identifiers[i];
        }
    };
    append('-', v.pre_release);
    append('+', v.build);
    return out;
}

// The first differing number decides, and the pre-release matters only when all three are equal:
// 1.0.0-rc.1 < 1.0.0 < 1.0.1-alpha.
std::strong_ordering compare_precedence(const version& a, const version& b) {
    if (a.major != b.major) return a.major <=> b.major;
    if (a.minor != b.minor) return a.minor <=> b.minor;
    if (a.patch != b.patch) return a.patch <=> b.patch;
    // A pre-release sorts below the same version without one.
    if (a.pre_release.empty() != b.pre_release.empty()) {
        return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    return compare_identifier_lists(a.pre_release, b.pre_release);
}

std::strong_ordering compare_including_build(const version& a, const version& b) {
    if (const auto order = compare_precedence(a, b); order != 0) return order;
    // An empty list is a prefix of every other, which puts 1.0.0 before 1.0.0+1. The result is
    // equal only when operator== also holds, since identifiers with equal values are still told
    // apart by their text.
    return compare_identifier_lists(a.build, b.build);
}

}  // namespace zuvo::semver
