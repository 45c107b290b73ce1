#pragma once
// One argument of a desktop entry's Exec key, by the XDG Desktop Entry rules: an argument holding
// a reserved character is put in double quotes, inside which '"', '`', '$' and '\' take a
// backslash; '%' is doubled everywhere, as it would otherwise start a field code. The result is
// the key's value before the key file's own string escaping, which the writer adds.
#include <string>
#include <string_view>

#include "support/result.h"

namespace zuvo::text {

// Fails for text a desktop entry cannot hold: bytes that are not UTF-8, and NUL.
result<std::string> desktop_exec_argument(std::string_view argument);

}  // namespace zuvo::text
