/*
 * Compiles a URL pattern into one component_pattern per URL component and runs URLs through them.
 * A constructor string is first parsed into a url_pattern_init, and both compile forms meet in the
 * overload that takes one. Compiling fills in missing components, then builds the protocol ahead
 * of the others because it decides how the pathname is read. Matching turns its input into an
 * array of strings in url_component order and tests each string against the component at the same
 * index.
 */
#include "support/url/url_pattern.h"

#include "support/text/utf8.h"
#include "support/url/pattern_canonicalize.h"
#include "support/url/pattern_constructor_string.h"
#include "support/url/scheme.h"

namespace zuvo::url {
namespace {

bool matches_a_special_scheme(const component_pattern& protocol) {
    // Tests the compiled protocol rather than its text, so a wildcard counts too: "*" already
    // matches "ftp".
    for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
        if (protocol.match(scheme)) return true;
    }
    return false;
}

// "[", "\[" or "{[" at the start: the hostname is an IPv6 address.
bool hostname_pattern_is_an_ipv6_address(std::string_view pattern) {
    // Ensures that pattern[1] below exists.
    if (pattern.size() < 2) return false;
    return pattern[0] == '[' || ((pattern[0] == '{' || pattern[0] == '\\') && pattern[1] == '[');
}

std::optional<std::string> valid_utf8(const std::optional<std::string>& text) {
    // Null stays null, because an absent component is later given a default while an empty one is
    // kept as an empty pattern.
    if (!text) return std::nullopt;
    return text::to_valid_utf8(*text);
}

url_pattern_init with_valid_utf8(const url_pattern_init& init) {
    // The values are positional, so they must follow the member order of url_pattern_init.
    return url_pattern_init{valid_utf8(init.protocol), valid_utf8(init.username), valid_utf8(init.password),
                            valid_utf8(init.hostname), valid_utf8(init.port),     valid_utf8(init.pathname),
                            valid_utf8(init.search),   valid_utf8(init.hash),     valid_utf8(init.base_url)};
}

std::array<std::string, url_component_count> components_of(const url& u) {
    // The order must be that of url_component, since the results are paired with components_ by
    // index. Null parts become "", so a URL with no query and one with an empty query match alike.
    return {std::string(u.scheme()),
            std::string(u.username()),
            std::string(u.password()),
            u.host().value_or(""),
            u.port() ? std::to_string(*u.port()) : std::string(),
            u.path(),
            u.query().value_or(""),
            u.fragment().value_or("")};
}

}  // namespace

zuvo::result<url_pattern> url_pattern::compile(std::string_view constructor_string,
                                               std::optional<std::string_view> base_url, url_pattern_options options) {
    if (options.ignore_case) return zuvo::fail("unsupported URL pattern option: ignoreCase");
    const std::string text = text::to_valid_utf8(constructor_string);
    auto init = parse_constructor_string(text);
    if (!init) return init.failure();
    // Without a protocol of its own, the pattern can only take one from a base URL.
    if (!base_url && !init->protocol) return zuvo::fail("invalid URL pattern: a relative pattern needs a base URL");
    // The base is only stored here; the other overload repairs its UTF-8 and processes it with the
    // rest.
    if (base_url) init->base_url = std::string(*base_url);
    return compile(init.value(), options);
}

zuvo::result<url_pattern> url_pattern::compile(const url_pattern_init& raw_init, url_pattern_options options) {
    if (options.ignore_case) return zuvo::fail("unsupported URL pattern option: ignoreCase");
    auto processed = process_url_pattern_init(with_valid_utf8(raw_init), init_type::pattern);
    if (!processed) return processed.failure();
    url_pattern_init& init = processed.value();
    for (auto* value : {&init.protocol, &init.username, &init.password, &init.hostname, &init.port, &init.pathname,
                        &init.search, &init.hash}) {
        // Runs before the port rule and the compilation below, which dereference these optionals.
        // A component still absent at this point matches anything.
        if (!*value) *value = "*";
    }
    // A special scheme's default port is the same as no port.
    if (const auto port = default_port(*init.protocol); port && *init.port == std::to_string(*port)) init.port = "";

    url_pattern pattern;
    auto& components = pattern.components_;
    const auto compile_into = [&components](url_component c, const std::string& text, encoding_callback encode,
                                            pattern_options component_options) -> zuvo::result<void> {
        auto compiled = component_pattern::compile(text, encode, component_options);
        if (!compiled) return compiled.failure();
        // The slot is filled only on success; a failure makes the caller return and drop the
        // partly built pattern.
        components[static_cast<std::size_t>(c)] = std::move(compiled.value());
        return {};
    };
    // The protocol first: whether it can match a special scheme decides how paths are read.
    if (auto compiled =
            compile_into(url_component::protocol, *init.protocol, canonicalize_protocol, default_pattern_options);
        !compiled) {
        return compiled.failure();
    }
    // Reads the slot filled just above, so the protocol must already be compiled. A protocol
    // defaulted to "*" counts as special, and its pathname is then compiled with "/" as delimiter
    // and prefix.
    const bool special = matches_a_special_scheme(components[static_cast<std::size_t>(url_component::protocol)]);
    const bool ipv6_host = hostname_pattern_is_an_ipv6_address(*init.hostname);
    const struct {
        url_component component;
        // Refers to the strings inside init, which must stay unchanged until the loop below has
        // finished.
        const std::string& text;
        encoding_callback encode;
        pattern_options options;
    } rest[] = {
        {url_component::username, *init.username, canonicalize_username, default_pattern_options},
        {url_component::password, *init.password, canonicalize_password, default_pattern_options},
        {url_component::hostname, *init.hostname, ipv6_host ? canonicalize_ipv6_hostname : canonicalize_hostname,
         hostname_pattern_options},
        {url_component::port, *init.port, canonicalize_port, default_pattern_options},
        {url_component::pathname, *init.pathname, special ? canonicalize_pathname : canonicalize_opaque_pathname,
         special ? pathname_pattern_options : default_pattern_options},
        {url_component::search, *init.search, canonicalize_search, default_pattern_options},
        {url_component::hash, *init.hash, canonicalize_hash, default_pattern_options},
    };
    for (const auto& part : rest) {
        if (auto compiled = compile_into(part.component, part.text, part.encode, part.options); !compiled) {
            return compiled.failure();
        }
    }
    return pattern;
}

bool url_pattern::matches(const url& u) const {
    const auto inputs = components_of(u);
    for (std::size_t i = 0; i < url_component_count; ++i) {
        // Asks for no groups, and the first component that fails settles the answer.
        if (!components_[i].match(inputs[i])) return false;
    }
    return true;
}

std::optional<url_pattern_result> url_pattern::exec(const url& u) const { return exec_components(components_of(u)); }

std::optional<url_pattern_result> url_pattern::exec(const url_pattern_init& input) const {
    // Supplies "" for components that the input leaves out, which the dereferences below rely on.
    // The last slot, the base URL, stays null.
    const url_pattern_init empty{"", "", "", "", "", "", "", "", std::nullopt};
    auto processed = process_url_pattern_init(with_valid_utf8(input), init_type::url, empty);
    // Input that cannot be processed as a URL is reported as no match, not as an error.
    if (!processed) return std::nullopt;
    const url_pattern_init& init = processed.value();
    return exec_components({*init.protocol, *init.username, *init.password, *init.hostname, *init.port, *init.pathname,
                            *init.search, *init.hash});
}

std::optional<url_pattern_result> url_pattern::exec_components(
    const std::array<std::string, url_component_count>& inputs) const {
    url_pattern_result result;
    for (std::size_t i = 0; i < url_component_count; ++i) {
        // Groups are written straight into the result, so a later mismatch discards the whole
        // result and the caller sees no partial groups.
        if (!components_[i].match(inputs[i], &result.components[i].groups)) return std::nullopt;
        result.components[i].input = inputs[i];
    }
    return result;
}

}  // namespace zuvo::url
