#pragma once
// The default window icon.
#include <string_view>

namespace zuvo::config {

// The built-in icon at the standard icon size, as an encoded PNG (decoded by the window backend).
std::string_view default_icon_png();

}  // namespace zuvo::config
