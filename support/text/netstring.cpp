#include "support/text/netstring.h"

namespace zuvo::text {

void append_netstring(std::string& out, std::string_view bytes) {
    out += std::to_string(bytes.size());
    out += ':';
    out.append(bytes);
    out += ',';
}

std::optional<std::string_view> netstring_reader::next() {
    std::size_t length = 0, digits = 0;
    // Twenty digits can overflow; no message here comes near it.
    while (digits < rest_.size() && digits < 19 && rest_[digits] >= '0' && rest_[digits] <= '9')
        length = length * 10 + static_cast<std::size_t>(rest_[digits++] - '0');
    if (digits == 0 || digits >= rest_.size() || rest_[digits] != ':') return std::nullopt;
    // A leading zero is refused, as the format asks ("0:," is the only length that starts with 0).
    if (rest_[0] == '0' && digits > 1) return std::nullopt;
    const std::size_t start = digits + 1;
    if (length > rest_.size() - start || rest_.size() - start - length < 1 || rest_[start + length] != ',')
        return std::nullopt;
    std::string_view item = rest_.substr(start, length);
    rest_.remove_prefix(start + length + 1);
    return item;
}

}  // namespace zuvo::text
