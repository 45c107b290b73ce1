#include "support/url/pattern_init.h"

#include "support/url/pattern_canonicalize.h"
#include "support/url/pattern_parser.h"
#include "support/url/scheme.h"
#include "support/url/url.h"

namespace zuvo::url {
namespace {

// A part taken from the base URL is literal text: in a pattern it must be escaped.
std::string process_base_url_string(std::string_view value, init_type type) {
    return type == init_type::pattern ? escape_pattern_string(value) : std::string(value);
}

bool is_absolute_pathname(std::string_view value, init_type type) {
    if (value.empty()) return false;
    if (value[0] == '/') return true;
    if (type == init_type::url) return false;
    return value.size() >= 2 && (value[0] == '\\' || value[0] == '{') && value[1] == '/';
}

zuvo::result<std::string> process_protocol(std::string_view value, init_type type) {
    if (!value.empty() && value.back() == ':') value.remove_suffix(1);
    if (type == init_type::pattern) return std::string(value);
    return canonicalize_protocol(value);
}

zuvo::result<std::string> process_pathname(std::string_view value, std::string_view protocol, init_type type) {
    if (type == init_type::pattern) return std::string(value);
    // No protocol counts as the common, hierarchical case.
    if (protocol.empty() || is_special_scheme(protocol)) return canonicalize_pathname(value);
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

// Stores a processed value, or passes its failure on.
bool assign(std::optional<std::string>& target, zuvo::result<std::string> value, zuvo::error& failure) {
    if (!value) {
        failure = value.failure();
        return false;
    }
    target = std::move(value.value());
    return true;
}

}  // namespace

zuvo::result<url_pattern_init> process_url_pattern_init(const url_pattern_init& init, init_type type,
                                                        const url_pattern_init& start) {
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
        const bool up_to_hostname = has_protocol || init.hostname;
        const bool up_to_port = up_to_hostname || init.port;
        const bool up_to_pathname = up_to_port || init.pathname;
        const bool up_to_search = up_to_pathname || init.search;
        const bool up_to_hash = up_to_search || init.hash;
        if (!has_protocol) result.protocol = process_base_url_string(base->scheme(), type);
        if (!is_pattern && !up_to_port && !init.username) result.username = process_base_url_string(base->username(), type);
        if (!is_pattern && !up_to_port && !init.username && !init.password) {
            result.password = process_base_url_string(base->password(), type);
        }
        if (!up_to_hostname) result.hostname = process_base_url_string(base->host().value_or(""), type);
        if (!up_to_port) result.port = base->port() ? std::to_string(*base->port()) : std::string();
        if (!up_to_pathname) result.pathname = process_base_url_string(base->path(), type);
        if (!up_to_search) result.search = process_base_url_string(base->query().value_or(""), type);
        if (!up_to_hash) result.hash = process_base_url_string(base->fragment().value_or(""), type);
    }

    zuvo::error failure;
    if (init.protocol && !assign(result.protocol, process_protocol(*init.protocol, type), failure)) return failure;
    if (init.username &&
        !assign(result.username, is_pattern ? zuvo::result<std::string>(*init.username) : canonicalize_username(*init.username), failure)) {
        return failure;
    }
    if (init.password &&
        !assign(result.password, is_pattern ? zuvo::result<std::string>(*init.password) : canonicalize_password(*init.password), failure)) {
        return failure;
    }
    const std::string protocol = result.protocol.value_or("");
    if (init.hostname &&
        !assign(result.hostname,
                is_pattern ? zuvo::result<std::string>(*init.hostname) : canonicalize_hostname_for(*init.hostname, protocol),
                failure)) {
        return failure;
    }
    if (init.port &&
        !assign(result.port, is_pattern ? zuvo::result<std::string>(*init.port) : canonicalize_port_for(*init.port, protocol),
                failure)) {
        return failure;
    }
    if (init.pathname) {
        std::string pathname = *init.pathname;
        // A relative pathname continues the base's directory.
        if (base && !base->has_opaque_path() && !is_absolute_pathname(pathname, type)) {
            const std::string base_path = process_base_url_string(base->path(), type);
            const std::size_t slash = base_path.rfind('/');
            if (slash != std::string::npos) pathname = base_path.substr(0, slash + 1) + pathname;
        }
        if (!assign(result.pathname, process_pathname(pathname, protocol, type), failure)) return failure;
    }
    if (init.search && !assign(result.search, process_search(*init.search, type), failure)) return failure;
    if (init.hash && !assign(result.hash, process_hash(*init.hash, type), failure)) return failure;
    return result;
}

}  // namespace zuvo::url
