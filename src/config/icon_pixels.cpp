/*
 * Works on a copy of the pixels in three steps: check the sizes, settle where alpha comes from,
 * then swap the colour bytes. The size checks come before the loops because these index without
 * bounds checks.
 */
#include "src/config/icon_pixels.h"

#include <utility>

namespace zuvo::config {

std::optional<fw::rgba_image> icon_from_bgra(std::uint32_t width, std::uint32_t height,
                                             const std::vector<std::uint8_t>& bgra,
                                             const std::vector<std::uint8_t>& mask) {
    // Widened before multiplying: in 32 bits, 65536 by 65536 would wrap to 0.
    const std::size_t pixel_count = static_cast<std::size_t>(width) * height;
    if (width == 0 || height == 0 || bgra.size() != pixel_count * 4) return std::nullopt;
    fw::rgba_image image{width, height, bgra};
    bool no_alpha = true;
    // Stops at the first non-zero alpha byte; a single one is enough for the mask to be ignored.
    for (std::size_t p = 0; p < pixel_count && no_alpha; ++p) no_alpha = image.pixels[p * 4 + 3] == 0;
    if (no_alpha) {
        if (mask.size() != pixel_count) return std::nullopt;
        for (std::size_t p = 0; p < pixel_count; ++p) image.pixels[p * 4 + 3] = mask[p] == 0 ? 255 : 0;
    }
    // Bytes 0 and 2 trade places while green and alpha stay: 10, 20, 30, 255 becomes 30, 20, 10,
    // 255.
    for (std::size_t p = 0; p < pixel_count; ++p) std::swap(image.pixels[p * 4], image.pixels[p * 4 + 2]);
    return image;
}

}  // namespace zuvo::config
