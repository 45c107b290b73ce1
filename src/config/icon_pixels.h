#pragma once
// The pixels of a Windows icon as the window backend takes them.
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/app_config.h"

namespace zuvo::config {

// Turns 32-bit blue-green-red-alpha icon pixels into red-green-blue-alpha. When every alpha byte
// is 0, alpha comes from the mask instead (one byte per pixel): 255 where the mask byte is 0, 0
// elsewhere. Nothing when the pixel and mask sizes do not fit the dimensions.
std::optional<fw::rgba_image> icon_from_bgra(std::uint32_t width, std::uint32_t height,
                                             const std::vector<std::uint8_t>& bgra,
                                             const std::vector<std::uint8_t>& mask);

}  // namespace zuvo::config
