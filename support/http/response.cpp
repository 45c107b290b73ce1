/*
 * Finds a response header by name, ignoring ASCII case; with repeated headers the first one wins.
 */
#include "support/http/https_client.h"

#include "support/text/ascii_case.h"

namespace zuvo::http {

std::optional<std::string> response::header_value(std::string_view name) const {
    for (const auto& h : headers) {
        if (text::equals_ignoring_ascii_case(h.name, name)) return h.value;
    }
    return std::nullopt;
}

}  // namespace zuvo::http
