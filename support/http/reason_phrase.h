#pragma once
// The standard reason phrase of an HTTP status code.
#include <string_view>

namespace zuvo::http {

// "Not Found" for 404 and so on; "<unknown status code>" for codes without a registered phrase.
std::string_view reason_phrase(int status);

}  // namespace zuvo::http
