#pragma once
// A JSON reader stricter than the library's default: one value, nothing after it, valid UTF-8
// in every string, and no object that names the same key twice. Numbers keep the library's
// integer / unsigned / floating distinction.
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace zuvo::json {

result<nlohmann::json> parse_strict_json(std::string_view text);

}  // namespace zuvo::json
