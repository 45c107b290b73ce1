/*
 * Loads the program's icon resource and converts its pixels and mask to the window backend's form;
 * nothing comes back if either step fails.
 */
#include "src/config/default_icon_resource_windows.h"

#include "framework/win32/icon_resource.h"
#include "src/config/icon_pixels.h"

namespace zuvo::config {

std::optional<fw::rgba_image> load_default_icon_resource(void* module) {
    auto bitmaps = fw::win32::load_icon_resource(module, program_icon_resource);
    if (!bitmaps) return std::nullopt;
    return icon_from_bgra(bitmaps->width, bitmaps->height, bitmaps->bgra, bitmaps->mask);
}

}  // namespace zuvo::config
