/*
 * Each canonicaliser here takes the text of one URL component and returns it as the URL parser
 * would have written it. The usual path is to fill a scratch url_record with just enough context,
 * run basic_parse on the text from that component's own state, and read the same field back out of
 * the record. Protocols go through a complete parse instead, user names and passwords are only
 * percent-encoded, and IPv6 text is checked character by character. No state is kept between
 * calls, and rejected text comes back as an error naming the component and the value.
 */
#include "support/url/pattern_canonicalize.h"

#include "support/text/ascii_case.h"
#include "support/url/parser.h"
#include "support/url/percent_encode.h"
#include "support/url/url.h"

namespace zuvo::url {
namespace {

// The URL "https://dummy.invalid/", whose parts the canonicalisers overwrite.
url_record dummy_url() {
    url_record record;
    record.scheme.assign("https");
    record.host.emplace("dummy.invalid");
    record.path.assign(1, '/');
    return record;
}

zuvo::error invalid(std::string_view component, std::string_view value) {
    return zuvo::fail("invalid URL pattern: " + std::string(component) + " \"" + std::string(value) + "\"");
}

}  // namespace

// The text is placed in front of "://dummy.invalid/" and parsed as a whole URL, so the scheme read
// back has passed the parser's own checks and lower-casing: "HTTPS" comes back as "https".
zuvo::result<std::string> canonicalize_protocol(std::string_view value) {
    if (value.empty()) return std::string();
    auto parsed = parse(std::string(value) + "://dummy.invalid/");
    if (!parsed) return invalid("protocol", value);
    return std::string(parsed->scheme());
}

// No parser run is needed, because encoding with the userinfo set does the whole job: "a@b"
// becomes "a%40b".
zuvo::result<std::string> canonicalize_username(std::string_view value) {
    return percent_encode(value, encode_set::userinfo);
}

zuvo::result<std::string> canonicalize_password(std::string_view value) {
    return percent_encode(value, encode_set::userinfo);
}

zuvo::result<std::string> canonicalize_hostname(std::string_view value) { return canonicalize_hostname_for(value, {}); }

zuvo::result<std::string> canonicalize_hostname_for(std::string_view value, std::string_view protocol) {
    if (value.empty()) return std::string();
    url_record record = dummy_url();
    // The scheme has to be in place before parsing, since the parser treats the hosts of special
    // schemes such as https differently from others.
    if (!protocol.empty()) record.scheme = protocol;
    if (!basic_parse(value, nullptr, record, parse_state::hostname)) return invalid("hostname", value);
    return record.host.value_or(std::string());
}

zuvo::result<std::string> canonicalize_ipv6_hostname(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        // Only the characters are checked, not the shape of the address, because pattern text may
        // hold just a piece of one. "[::AB" passes and becomes "[::ab", while "%" or "." is
        // refused.
        if (!is_ascii_hex_digit(c) && c != '[' && c != ']' && c != ':') return invalid("IPv6 hostname", value);
        out.push_back(zuvo::text::to_ascii_lower(c));
    }
    return out;
}

zuvo::result<std::string> canonicalize_port(std::string_view value) { return canonicalize_port_for(value, {}); }

zuvo::result<std::string> canonicalize_port_for(std::string_view value, std::string_view protocol) {
    if (value.empty()) return std::string();
    url_record record;
    // Unlike the hostname case, an empty protocol is stored as it is and does not turn into https,
    // so "443" without a protocol stays "443".
    record.scheme = protocol;
    if (!basic_parse(value, nullptr, record, parse_state::port)) return invalid("port", value);
    // Going through the parsed number drops leading zeros: "0080" under https gives "80".
    return record.port ? std::to_string(*record.port) : std::string();
}

zuvo::result<std::string> canonicalize_pathname(std::string_view value) {
    if (value.empty()) return std::string();
    // The parser would add a leading "/"; give it one of our own ("/-" so that a leading dot is
    // not taken for a dot segment) and take it off again.
    const bool leading_slash = value.front() == '/';
    std::string modified = leading_slash ? std::string() : std::string("/-");
    modified += value;
    url_record record = dummy_url();
    // The "/" set by dummy_url has to go first, so that the path read back holds only what came
    // from the given text.
    record.path.clear();
    if (!basic_parse(modified, nullptr, record, parse_state::path_start)) return invalid("pathname", value);
    // Dot segments can remove the added "-" as well: "a/../.." is parsed as "/-a/../.." and leaves
    // "/", which has one character. Capping the offset at the path's size then gives "", where
    // substr(2) would throw.
    return leading_slash ? record.path : record.path.substr(std::min<std::size_t>(2, record.path.size()));
}

zuvo::result<std::string> canonicalize_opaque_pathname(std::string_view value) {
    if (value.empty()) return std::string();
    url_record record;
    record.opaque_path = true;
    if (!basic_parse(value, nullptr, record, parse_state::opaque_path)) return invalid("pathname", value);
    return record.path;
}

zuvo::result<std::string> canonicalize_search(std::string_view value) {
    if (value.empty()) return std::string();
    url_record record;
    // An engaged, empty query gives the parser a string to fill and keeps the dereference below
    // valid. The fragment in canonicalize_hash is set up the same way.
    record.query.emplace();
    if (!basic_parse(value, nullptr, record, parse_state::query)) return invalid("search", value);
    return *record.query;
}

zuvo::result<std::string> canonicalize_hash(std::string_view value) {
    if (value.empty()) return std::string();
    url_record record;
    record.fragment.emplace();
    if (!basic_parse(value, nullptr, record, parse_state::fragment)) return invalid("hash", value);
    return *record.fragment;
}

}  // namespace zuvo::url
