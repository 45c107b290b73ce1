/*
 * Turns an icon handle into byte vectors that outlive it. Loading picks the system's standard
 * size, passes the handle to the bitmap reader and destroys it afterwards, since the result holds
 * copies. The reader fetches the colour pixels first and falls back to the mask only if their
 * alpha bytes are all zero.
 */
#include "framework/win32/icon_resource.h"

#include <windows.h>

#include <algorithm>

namespace zuvo::fw::win32 {

namespace {

int standard_icon_size(int metric) {
    const int size = ::GetSystemMetrics(metric);
    // GetSystemMetrics reports failure as 0, which would otherwise reach LoadImageW as a size.
    return size < 1 ? 32 : size;
}

// The bitmap as 32-bit pixels, top row first.
std::optional<std::vector<std::uint8_t>> read_pixels(HBITMAP bitmap, std::uint32_t width, std::uint32_t height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    // A negative height requests top-down rows; a positive one would deliver the bottom row first.
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding, so a 32 by 32 bitmap takes exactly 4096 bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    const HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    // A partial read counts as a failure, so callers never see half-filled pixels.
    if (rows != static_cast<int>(height)) return std::nullopt;
    return pixels;
}

}  // namespace

std::optional<icon_bitmaps> read_icon_bitmaps(void* icon) {
    ICONINFO parts{};
    // On success GetIconInfo creates both bitmaps for the caller, who has to delete them.
    if (!icon || !::GetIconInfo(static_cast<HICON>(icon), &parts)) return std::nullopt;
    std::optional<icon_bitmaps> result;
    BITMAP colour{};
    if (parts.hbmColor && ::GetObjectW(parts.hbmColor, sizeof colour, &colour) == sizeof colour && colour.bmWidth > 0 &&
        colour.bmHeight > 0) {
        icon_bitmaps read;
        read.width = static_cast<std::uint32_t>(colour.bmWidth);
        read.height = static_cast<std::uint32_t>(colour.bmHeight);
        auto pixels = read_pixels(parts.hbmColor, read.width, read.height);
        if (pixels) {
            read.bgra = std::move(*pixels);
            bool any_alpha = false;
            // Alpha is the fourth byte of each pixel, at offsets 3, 7, 11 and so on; the scan ends
            // at the first non-zero one.
            for (std::size_t p = 3; p < read.bgra.size() && !any_alpha; p += 4) any_alpha = read.bgra[p] != 0;
            if (any_alpha) {
                result = std::move(read);
            } else if (auto mask = read_pixels(parts.hbmMask, read.width, read.height)) {
                read.mask.resize(read.bgra.size() / 4);
                // The mask was expanded to 32-bit black or white pixels, so the first byte of
                // each, 0 or 255, says it all.
                for (std::size_t p = 0; p < read.mask.size(); ++p) read.mask[p] = (*mask)[p * 4];
                result = std::move(read);
            }
        }
    }
    if (parts.hbmColor) ::DeleteObject(parts.hbmColor);
    if (parts.hbmMask) ::DeleteObject(parts.hbmMask);
    return result;
}

std::optional<icon_bitmaps> load_icon_resource(void* module, int id) {
    const HMODULE owner = module ? static_cast<HMODULE>(module) : ::GetModuleHandleW(nullptr);
    if (!owner) return std::nullopt;
    // Without LR_SHARED the loaded icon belongs to this function, hence the DestroyIcon below.
    const HANDLE icon = ::LoadImageW(owner, MAKEINTRESOURCEW(id), IMAGE_ICON, standard_icon_size(SM_CXICON),
                                     standard_icon_size(SM_CYICON), LR_DEFAULTCOLOR);
    if (!icon) return std::nullopt;
    auto bitmaps = read_icon_bitmaps(icon);
    ::DestroyIcon(static_cast<HICON>(icon));
    return bitmaps;
}

}  // namespace zuvo::fw::win32
