#pragma once
// The default window icon on Windows: icon resource 32512 of the program's own file.
#include <optional>

#include "framework/app_config.h"

namespace zuvo::config {

inline constexpr int program_icon_resource = 32512;

// Nothing when the resource is missing, monochrome or unreadable.
std::optional<fw::rgba_image> load_default_icon_resource(void* module = nullptr);

}  // namespace zuvo::config
