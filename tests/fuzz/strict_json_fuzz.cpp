// The strict JSON reader, which every JSON text from outside goes through (release manifests,
// deep-link events, the window state file). What it accepts the library's own reader must accept
// as the same value; every string in it must be valid UTF-8; and its text form must read back
// as the same value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/json/strict_json.h"
#include "support/text/utf8.h"
#include "tests/fuzz/require.h"

using zuvo::fuzzing::require;

namespace {

// Checks the strings of the value; false when it holds a number without a JSON text form
// (an overflowing literal such as 1e999 reads as infinity).
bool check_strings(const nlohmann::json& value, std::string_view input) {
    bool finite = true;
    if (value.is_string()) {
        require(zuvo::text::is_valid_utf8(value.get_ref<const std::string&>()), "a string is not valid UTF-8", input);
    } else if (value.is_number_float()) {
        finite = std::isfinite(value.get<double>());
    } else if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            require(zuvo::text::is_valid_utf8(key), "a key is not valid UTF-8", input);
            finite = check_strings(member, input) && finite;
        }
    } else if (value.is_array()) {
        for (const auto& element : value) finite = check_strings(element, input) && finite;
    }
    return finite;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto strict = zuvo::json::parse_strict_json(input);
    if (!strict) return 0;

    const auto lenient = nlohmann::json::parse(input.begin(), input.end(), nullptr, false, false);
    require(!lenient.is_discarded(), "the strict reader accepted what the library refuses", input);
    require(lenient == *strict, "the strict reader read another value", input);

    if (!check_strings(*strict, input)) return 0;
    const auto again = zuvo::json::parse_strict_json(strict->dump());
    require(again.ok(), "the text form does not read back", input);
    require(*again == *strict, "the text form reads back as another value", input);
    return 0;
}
