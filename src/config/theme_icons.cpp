/*
 * Picks the wanted icons out of the packed table by key and returns their bytes as owned strings
 * with size and scale. The result follows the order of the wanted list, not that of the packed
 * table.
 */
#include "src/config/theme_icons.h"

#include <string_view>

#include "src/config/packed_file.h"

namespace zuvo::config {

extern const packed_file builtin_icons[];
extern const unsigned long builtin_icons_count;

namespace {

struct icon_file {
    std::string_view key;
    int size_px;
    int scale;
};

// The last two entries share a size of 128 and differ in scale, so size alone does not identify an
// icon. Each key must equal the packed key exactly.
constexpr icon_file theme_sizes[] = {
    {"icons/32x32.png", 32, 1}, {"icons/128x128.png", 128, 1}, {"icons/128x128@2x.png", 128, 2}};

}  // namespace

std::vector<fw::program_icon> theme_icons() {
    std::vector<fw::program_icon> icons;
    for (const auto& wanted : theme_sizes) {
        for (unsigned long i = 0; i < builtin_icons_count; ++i) {
            // This compares text, not pointers, as one side is a string view. A wanted icon that
            // was not packed is left out without an error.
            if (builtin_icons[i].key != wanted.key) continue;
            icons.push_back({wanted.size_px, wanted.scale,
                             std::string(reinterpret_cast<const char*>(builtin_icons[i].data), builtin_icons[i].size)});
        }
    }
    return icons;
}

}  // namespace zuvo::config
