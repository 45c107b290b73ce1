/*
 * Component values are built up here in layers: first the start values, then what can be inherited
 * from a base URL, then the parts the init itself gives. Pattern text is passed on as written
 * apart from a few delimiters, while URL parts run through the canonicalisers. The order of the
 * steps is part of the logic, because hostname, port and pathname are processed with the protocol
 * that the earlier steps settled. The first part that fails ends the work, and its error is
 * returned.
 */
#include "support/url/pattern_init.h"

#include "support/url/pattern_canonicalize.h"
#include "support/url/pattern_parser.h"
#include "support/url/scheme.h"
#include "support/url/url.h"

namespace zuvo::url {
namespace {

// A part taken from the base URL is literal text: in a pattern it must be escaped.
std::string process_base_url_string(std::string_view value, init_type type) {
    // A base path "/a*b" becomes "/a\*b" for a pattern, so that its "*" is matched as a character
    // and not as a wildcard.
    return type == init_type::pattern ? escape_pattern_string(value) : std::string(value);
}

// In pattern text "\/x" and "{/x" also begin with a slash once the syntax is read, so they count
// as absolute. For a URL part only a real leading "/" does.
bool is_absolute_pathname(std::string_view value, init_type type) {
    if (value.empty()) return false;
    if (value[0] == '/') return true;
    if (type == init_type::url) return false;
    return value.size() >= 2 && (value[0] == '\\' || value[0] == '{') && value[1] == '/';
}

zuvo::result<std::string> process_protocol(std::string_view value, init_type type) {
    // One trailing ":" is dropped for both types, so "https:" and "https" mean the same.
    if (!value.empty() && value.back() == ':') value.remove_suffix(1);
    if (type == init_type::pattern) return std::string(value);
    return canonicalize_protocol(value);
}

zuvo::result<std::string> process_pathname(std::string_view value, std::string_view protocol, init_type type) {
    if (type == init_type::pattern) return std::string(value);
    // No protocol counts as the common, hierarchical case.
    if (protocol.empty() || is_special_scheme(protocol)) return canonicalize_pathname(value);
    // A scheme such as "data" has no path hierarchy, so its path is not split into segments.
    return canonicalize_opaque_pathname(value);
}

zuvo::result<std::string> process_search(std::string_view value, init_type type) {
    if (!value.empty() && value.front() == '?') value.remove_prefix(1);
    if (type == init_type::pattern) return std::string(value);
    return canonicalize_search(value);
}

zuvo::result<std::string> process_hash(std::string_view value, init_type type) {
    if (!value.empty() && value.front() == '#') value.remove_prefix(1);
    if (type == init_type::pattern) return std::string(value);
    return canonicalize_hash(value);
}

}  // namespace

zuvo::result<url_pattern_init> process_url_pattern_init(const url_pattern_init& init, init_type type,
                                                        const url_pattern_init& start) {
    // Parts that neither the base nor the init supplies keep their start values. The base URL is
    // used up here and is not handed on in the result.
    url_pattern_init result = start;
    result.base_url.reset();
    const bool is_pattern = type == init_type::pattern;

    std::optional<url> base;
    if (init.base_url) {
        auto parsed = parse(*init.base_url);
        if (!parsed) return zuvo::fail("invalid base URL \"" + *init.base_url + "\"");
        base.emplace(std::move(parsed.value()));
        // Each part the init leaves out comes from the base, as long as no part before it was given.
        const bool has_protocol = init.protocol.has_value();
        // Each flag includes the one before it, so a given part cuts off inheritance for itself
        // and everything after it. With only a pathname given, protocol, hostname and port come
        // from the base, but search and hash do not.
        const bool up_to_hostname = has_protocol || init.hostname;
        const bool up_to_port = up_to_hostname || init.port;
        const bool up_to_pathname = up_to_port || init.pathname;
        const bool up_to_search = up_to_pathname || init.search;
        const bool up_to_hash = up_to_search || init.hash;
        if (!has_protocol) result.protocol = process_base_url_string(base->scheme(), type);
        // Patterns do not inherit credentials. A URL does so only when protocol, hostname and port
        // are all left out, and the password also requires that no username is given, so that one
        // user's password is not joined to another's name.
        if (!is_pattern && !up_to_port && !init.username) {
            result.username = process_base_url_string(base->username(), type);
        }
        if (!is_pattern && !up_to_port && !init.username && !init.password) {
            result.password = process_base_url_string(base->password(), type);
        }
        if (!up_to_hostname) result.hostname = process_base_url_string(base->host().value_or(""), type);
        // A base without an explicit port gives "", which replaces any port from start. Digits
        // need no escaping.
        if (!up_to_port) result.port = base->port() ? std::to_string(*base->port()) : std::string();
        if (!up_to_pathname) result.pathname = process_base_url_string(base->path(), type);
        if (!up_to_search) result.search = process_base_url_string(base->query().value_or(""), type);
        if (!up_to_hash) result.hash = process_base_url_string(base->fragment().value_or(""), type);
    }

    // Then the parts the init gives, each by its own rules; the port and the path depend on the
    // protocol, so the protocol comes first.
    zuvo::error failure;
    // Returns false only when processing fails, leaving the error in failure and the target
    // unchanged. The || chains below rely on this to stop at the first bad part. A part that is
    // not given counts as success and keeps its inherited value.
    const auto apply = [&failure](const std::optional<std::string>& given, std::optional<std::string>& target,
                                  const auto& process) {
        if (!given) return true;
        auto value = process(*given);
        if (!value) {
            failure = value.failure();
            return false;
        }
        target = std::move(value.value());
        return true;
    };
    // Wraps a canonicaliser so that it is skipped for pattern text, which may hold wildcards that
    // a URL parser would reject or encode.
    const auto kept_or = [type](auto canonicalize) {
        return [type, canonicalize](const std::string& value) -> zuvo::result<std::string> {
            if (type == init_type::pattern) return value;
            return canonicalize(value);
        };
    };
    if (!apply(init.protocol, result.protocol, [type](const std::string& v) { return process_protocol(v, type); }) ||
        !apply(init.username, result.username, kept_or(canonicalize_username)) ||
        !apply(init.password, result.password, kept_or(canonicalize_password))) {
        return failure;
    }
    // Read from the result and not from init, so that an inherited protocol counts too. The
    // wrappers below capture this string by reference, so it has to stay in scope while they run.
    const std::string protocol = result.protocol.value_or("");
    const auto for_protocol = [&protocol](auto canonicalize) {
        return [&protocol, canonicalize](std::string_view value) { return canonicalize(value, protocol); };
    };
    if (!apply(init.hostname, result.hostname, kept_or(for_protocol(canonicalize_hostname_for))) ||
        !apply(init.port, result.port, kept_or(for_protocol(canonicalize_port_for)))) {
        return failure;
    }
    if (init.pathname) {
        std::string pathname = *init.pathname;
        // A relative pathname continues the base's directory.
        if (base && !base->has_opaque_path() && !is_absolute_pathname(pathname, type)) {
            // With the base path "/a/b" and the pathname "c", the last slash is at 2, so "/a/" is
            // kept and the result is "/a/c". Escaping first does not disturb the search, since it
            // adds no slashes. An opaque base path has no directory to continue and was ruled out
            // above.
            const std::string base_path = process_base_url_string(base->path(), type);
            const std::size_t slash = base_path.rfind('/');
            if (slash != std::string::npos) pathname = base_path.substr(0, slash + 1) + pathname;
        }
        // Joining comes before processing, so that for a URL "/a/" and "../c" are resolved
        // together to "/c". A pattern keeps "/a/../c" as written.
        auto processed = process_pathname(pathname, protocol, type);
        if (!processed) return processed.failure();
        result.pathname = std::move(processed.value());
    }
    if (!apply(init.search, result.search, [type](const std::string& v) { return process_search(v, type); }) ||
        !apply(init.hash, result.hash, [type](const std::string& v) { return process_hash(v, type); })) {
        return failure;
    }
    return result;
}

}  // namespace zuvo::url
