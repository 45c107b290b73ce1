/*
 * Builds url objects from text, writes them back out and changes their path or query. Text bound
 * for basic_parse first passes through valid_utf8, in parse() as well as in the pathname and
 * search setters. Those setters clear the old part and then run the parser on the existing record
 * from a state that fills just that part. set_query stores its value without the parser.
 */
#include "support/url/url.h"

#include "support/text/utf8.h"
#include "support/url/parser.h"
#include "support/url/scheme.h"

namespace zuvo::url {
namespace {

// Input for the parser: well-formed UTF-8, copied only when it is not already.
struct valid_utf8 {
    // The view refers either to the caller's bytes or to the repaired member, so the object is
    // used in place as a local and the input must outlive it.
    explicit valid_utf8(std::string_view input) {
        unsigned char all_bytes = 0;
        // Or-ing the bytes together leaves the top bit clear only for pure ASCII, which needs no
        // UTF-8 check.
        for (char c : input) all_bytes |= static_cast<unsigned char>(c);
        if (all_bytes < 0x80 || text::is_valid_utf8(input)) {
            view = input;
        } else {
            repaired = text::to_valid_utf8(input);
            view = repaired;
        }
    }
    std::string repaired;
    std::string_view view;
};

// These are the special schemes except "file", whose origin is written as "null".
bool is_tuple_origin_scheme(std::string_view scheme) noexcept {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

}  // namespace

std::string serialize(const url_record& record, bool exclude_fragment) {
    std::string out;
    // The fixed extra covers the punctuation and port: with a host, at most ":", "//", ":", "@",
    // ":" and five digits, 11 characters.
    out.reserve(record.scheme.size() + record.username.size() + record.password.size() +
                (record.host ? record.host->size() : 0) + record.path.size() +
                (record.query ? record.query->size() + 1 : 0) + (record.fragment ? record.fragment->size() + 1 : 0) +
                16);
    out += record.scheme;
    out += ':';
    if (record.host) {
        out += "//";
        if (record.includes_credentials()) {
            out += record.username;
            if (!record.password.empty()) {
                out += ':';
                out += record.password;
            }
            out += '@';
        }
        out += *record.host;
        if (record.port) {
            out += ':';
            out += std::to_string(*record.port);
        }
    }
    // Without a host, a path starting with an empty segment would read back as an authority.
    if (!record.host && !record.opaque_path && record.path.size() > 1 && record.path[1] == '/') out += "/.";
    out += record.path;
    if (record.query) {
        out += '?';
        out += *record.query;
    }
    if (!exclude_fragment && record.fragment) {
        out += '#';
        out += *record.fragment;
    }
    return out;
}

zuvo::result<url> parse(std::string_view input, const url* base) {
    const valid_utf8 text(input);
    url_record record;
    auto parsed = basic_parse(text.view, base != nullptr ? &base->record_ : nullptr, record);
    if (!parsed) return parsed.failure();
    return url(std::move(record));
}

std::string url::origin() const {
    if (record_.scheme == "blob") {
        // The origin of the URL in the path, if that is a web URL.
        auto inner = parse(record_.path);
        // Only http and https inner URLs are followed, so a blob URL inside a blob URL gives
        // "null" and the recursion goes one level deep.
        if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
        return "null";
    }
    if (!is_tuple_origin_scheme(record_.scheme) || !record_.host) return "null";
    std::string out = record_.scheme;
    out += "://";
    out += *record_.host;
    if (record_.port) {
        out += ':';
        out += std::to_string(*record_.port);
    }
    return out;
}

void url::set_pathname(std::string_view pathname) {
    if (record_.opaque_path) return;
    const valid_utf8 text(pathname);
    // Emptied first, because the parser starts at path_start on this same record and the old path
    // must not remain in front of the new one.
    record_.path.clear();
    (void)basic_parse(text.view, nullptr, record_, parse_state::path_start);
}

void url::set_search(std::string_view search) {
    if (search.empty()) {
        record_.query.reset();
        return;
    }
    if (search.front() == '?') search.remove_prefix(1);
    const valid_utf8 text(search);
    // Makes the query present but empty before parsing, so "?" alone leaves an empty query, while
    // "" above leaves a null one.
    record_.query.emplace();
    (void)basic_parse(text.view, nullptr, record_, parse_state::query);
}

void url::set_query(std::optional<std::string> already_encoded) { record_.query = std::move(already_encoded); }

}  // namespace zuvo::url
