/*
 * Fills templates by plain text replacement, one pass over the whole string for each variable and
 * brace form. Only the version is encoded on the way in; the other values are inserted as given.
 */
#include "src/update/endpoint_template.h"

#include <array>
#include <utility>

namespace zuvo::update {
namespace {

void replace_all(std::string& text, std::string_view pattern, std::string_view replacement) {
    std::size_t at = 0;
    while ((at = text.find(pattern, at)) != std::string::npos) {
        text.replace(at, pattern.size(), replacement);
        // Continues behind the inserted text: a value containing its own pattern is not expanded
        // again, which would never end.
        at += replacement.size();
    }
}

}  // namespace

std::string encode_version_for_url(std::string_view version_text) {
    static constexpr char hex_digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : version_text) {
        const auto byte = static_cast<unsigned char>(c);
        // The unsigned byte keeps both table indexes within 0 to 15. '+' is 0x2B, so "1.2.0+5"
        // becomes "1.2.0%2B5".
        if (byte < 0x20 || byte > 0x7E || c == '+') {
            out += '%';
            out += hex_digits[byte >> 4];
            out += hex_digits[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::string fill_endpoint_template(std::string_view template_text, const template_values& values) {
    const std::string version = encode_version_for_url(values.current_version);
    const std::array<std::pair<std::string_view, std::string_view>, 4> variables = {{
        {"current_version", version},
        {"target", values.target},
        {"arch", values.arch},
        {"bundle_type", values.bundle_type},
    }};
    std::string text(template_text);
    for (const auto& [name, value] : variables) {
        replace_all(text, "%7B%7B" + std::string(name) + "%7D%7D", value);
    }
    for (const auto& [name, value] : variables) {
        replace_all(text, "{{" + std::string(name) + "}}", value);
    }
    return text;
}

}  // namespace zuvo::update
