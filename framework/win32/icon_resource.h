#pragma once
// Reads a Windows icon's colour and mask bitmaps as plain bytes.
#include <cstdint>
#include <optional>
#include <vector>

namespace zuvo::fw::win32 {

struct icon_bitmaps {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bgra;  // 32-bit pixels, top row first
    std::vector<std::uint8_t> mask;  // one byte per pixel; read only when no colour pixel has alpha
};

// The icon resource `id` of `module` (nullptr: the program's own file) at the system's standard
// icon size, a size below 1 counting as 32. Nothing when the module or the icon cannot be had.
std::optional<icon_bitmaps> load_icon_resource(void* module, int id);

// Nothing for a monochrome icon (no colour bitmap) or when a bitmap cannot be read.
std::optional<icon_bitmaps> read_icon_bitmaps(void* icon);

}  // namespace zuvo::fw::win32
