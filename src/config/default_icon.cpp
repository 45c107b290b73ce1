/*
 * Hands out the first packed icon without copying it, so the order in which icons are packed
 * decides the default; an empty table gives an empty view.
 */
#include "src/config/default_icon.h"

#include "src/config/packed_file.h"

namespace zuvo::config {

extern const packed_file builtin_icons[];
extern const unsigned long builtin_icons_count;

std::string_view default_icon_png() {
    if (builtin_icons_count == 0) return {};
    return {reinterpret_cast<const char*>(builtin_icons[0].data), builtin_icons[0].size};
}

}  // namespace zuvo::config
