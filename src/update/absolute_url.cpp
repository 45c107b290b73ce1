#include "src/update/absolute_url.h"

#include "support/url/url.h"

namespace zuvo::update {

result<checked_url> parse_absolute_url(std::string_view text) {
    auto parsed = url::parse(text);
    if (!parsed) return parsed.failure();
    return checked_url{parsed->href(), std::string(parsed->scheme())};
}

}  // namespace zuvo::update
