/*
 * Turns form text into ordered name-value pairs and back. Reading cuts the raw text at its
 * separators before decoding anything, so an escaped "&" or "=" stays part of its name or value.
 * Writing encodes names and values separately and then adds the separators.
 */
#include "support/url/form_urlencoded.h"

#include "support/text/utf8.h"
#include "support/url/percent_encode.h"

namespace zuvo::url {
namespace {

std::string decode_form_text(std::string_view text) {
    std::string with_spaces(text);
    // This must come before percent decoding: "a+b%2Bc" becomes "a b+c", whereas the other order
    // would turn the escaped plus into a space too.
    for (char& c : with_spaces) {
        if (c == '+') c = ' ';
    }
    return text::to_valid_utf8(percent_decode(with_spaces));
}

void form_urlencode_append(std::string& out, std::string_view bytes) {
    for (char c : bytes) {
        if (c == ' ') {
            out.push_back('+');
        } else {
            percent_encode_append(out, static_cast<unsigned char>(c), encode_set::form);
        }
    }
}

}  // namespace

form_pairs parse_form_urlencoded(std::string_view input) {
    form_pairs pairs;
    std::size_t start = 0;
    // A start equal to the size gives one last empty piece, which is skipped; the next start lies
    // past the end and stops the loop.
    while (start <= input.size()) {
        std::size_t end = input.find('&', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view piece = input.substr(start, end - start);
        if (!piece.empty()) {
            const std::size_t equals = piece.find('=');
            // Without "=", the count is npos and the whole piece is the name: "a=1&&b" gives (a,
            // 1) and (b, empty).
            const std::string_view name = piece.substr(0, equals);
            const std::string_view value =
                equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
            pairs.emplace_back(decode_form_text(name), decode_form_text(value));
        }
        start = end + 1;
    }
    return pairs;
}

std::string form_urlencode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    form_urlencode_append(out, bytes);
    return out;
}

std::string serialize_form_urlencoded(const form_pairs& pairs) {
    std::string out;
    bool first = true;
    for (const auto& [name, value] : pairs) {
        if (!first) out.push_back('&');
        first = false;
        form_urlencode_append(out, name);
        out.push_back('=');
        form_urlencode_append(out, value);
    }
    return out;
}

}  // namespace zuvo::url
