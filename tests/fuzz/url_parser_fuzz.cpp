// Feeds arbitrary bytes to the URL parser, alone and against two bases, and to the other URL
// readers. Nothing may crash, and a URL's serialisation must parse back to the same URL.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/url/form_urlencoded.h"
#include "support/url/url.h"
#include "support/url/url_pattern.h"

namespace {

void require(bool condition, const char* what, const std::string& detail) {
    if (condition) return;
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

void check_round_trip(const zuvo::url::url& u) {
    const std::string href = u.href();
    const auto again = zuvo::url::parse(href);
    require(again.ok(), "serialisation does not parse", href);
    require(again->href() == href, "serialisation parses to another URL", href + " -> " + again->href());
    (void)u.origin();
}

void check_input(std::string_view input, const zuvo::url::url* base) {
    auto parsed = zuvo::url::parse(input, base);
    if (!parsed) return;
    check_round_trip(*parsed);
    // The setters must leave a URL that still round-trips.
    auto changed = *parsed;
    changed.set_pathname(input);
    check_round_trip(changed);
    changed.set_search(input);
    check_round_trip(changed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto web_base = zuvo::url::parse("https://user:pass@example.com:8080/a/b?q#f");
    static const auto file_base = zuvo::url::parse("file:///C:/dir/file");
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    check_input(input, nullptr);
    check_input(input, &web_base.value());
    check_input(input, &file_base.value());

    (void)zuvo::url::parse_form_urlencoded(input);
    (void)zuvo::url::domain_to_ascii(input);
    if (const auto pattern = zuvo::url::url_pattern::compile(input, "https://example.com/")) {
        (void)pattern->matches(web_base.value());
    }
    return 0;
}
